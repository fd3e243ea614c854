/*
 * Finds a character set in a constant table by name or id and converts whole values between UTF-8
 * and that set through iconv. A TextCodec opens one Iconv per direction and keeps both for its
 * lifetime. Each conversion first grows the caller's buffer to the worst case, then lets
 * Iconv::convert fill it and cuts it to the bytes written. On failure convert hands back only an
 * offset, and the codec turns that into a ConversionError that names the character or byte.
 */
#include "drivers/firebird/FirebirdCharset.h"

#include <cerrno>
#include <cstdio>
#include <iterator>

#include "dataset/Errors.h"

namespace tarlic::driver::firebird {

namespace {

// Every set a Debian Firebird server serves whose glibc counterpart maps the same
// characters (NEXT has none in glibc and is left out).
constexpr CharsetInfo kCharsets[] = {
    {0, "NONE", nullptr, 1},
    {1, "OCTETS", nullptr, 1},
    {2, "ASCII", "ASCII", 1},
    {3, "UNICODE_FSS", nullptr, 3},
    {4, "UTF8", nullptr, 4},
    {5, "SJIS_0208", "SHIFT_JIS", 2},
    {6, "EUCJ_0208", "EUC-JP", 2},
    {9, "DOS737", "CP737", 1},
    {10, "DOS437", "CP437", 1},
    {11, "DOS850", "CP850", 1},
    {12, "DOS865", "CP865", 1},
    {13, "DOS860", "CP860", 1},
    {14, "DOS863", "CP863", 1},
    {15, "DOS775", "CP775", 1},
    {16, "DOS858", "CP858", 1},
    {17, "DOS862", "CP862", 1},
    {18, "DOS864", "CP864", 1},
    {21, "ISO8859_1", "ISO-8859-1", 1},
    {22, "ISO8859_2", "ISO-8859-2", 1},
    {23, "ISO8859_3", "ISO-8859-3", 1},
    {34, "ISO8859_4", "ISO-8859-4", 1},
    {35, "ISO8859_5", "ISO-8859-5", 1},
    {36, "ISO8859_6", "ISO-8859-6", 1},
    {37, "ISO8859_7", "ISO-8859-7", 1},
    {38, "ISO8859_8", "ISO-8859-8", 1},
    {39, "ISO8859_9", "ISO-8859-9", 1},
    {40, "ISO8859_13", "ISO-8859-13", 1},
    {44, "KSC_5601", "CP949", 2},
    {45, "DOS852", "CP852", 1},
    {46, "DOS857", "CP857", 1},
    {47, "DOS861", "CP861", 1},
    {48, "DOS866", "CP866", 1},
    {49, "DOS869", "CP869", 1},
    {50, "CYRL", "WINDOWS-1251", 1},  // the server's CYRL table is WIN1251's
    {51, "WIN1250", "WINDOWS-1250", 1},
    {52, "WIN1251", "WINDOWS-1251", 1},
    {53, "WIN1252", "WINDOWS-1252", 1},
    {54, "WIN1253", "WINDOWS-1253", 1},
    {55, "WIN1254", "WINDOWS-1254", 1},
    {56, "BIG_5", "BIG5", 2},
    {57, "GB_2312", "EUC-CN", 2},
    {58, "WIN1255", "WINDOWS-1255", 1},
    {59, "WIN1256", "WINDOWS-1256", 1},
    {60, "WIN1257", "WINDOWS-1257", 1},
    {63, "KOI8R", "KOI8-R", 1},
    {64, "KOI8U", "KOI8-U", 1},
    {65, "WIN1258", "WINDOWS-1258", 1},
    {66, "TIS620", "TIS-620", 1},
    {67, "GBK", "GBK", 2},
    {68, "CP943C", "CP932", 2},
    {69, "GB18030", "GB18030", 4},
};

// Folds a to z only, so the locale plays no part and every other byte stays as it is.
char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The UTF-8 character at `at` as "U+XXXX "c"", or nullopt-like empty text when the bytes
// there are not a well-formed character.
std::string DescribeUtf8Char(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  // `at` must lie inside `text`, since this byte is read before any bounds check; fromUtf8 rules
  // out the end before it calls.
  const unsigned char lead = byte(at);
  size_t length = lead < 0x80         ? 1
                  : (lead >> 5) == 6  ? 2
                  : (lead >> 4) == 14 ? 3
                  : (lead >> 3) == 30 ? 4
                                      : 0;
  // A continuation byte such as 0x82 gives length 0 and is refused here. The size check has to
  // come before the loop, which reads up to `length` bytes.
  if (length == 0 || at + length > text.size()) return {};
  // The mask drops the length bits of the lead byte: for 3 bytes, 0x7F >> 3 is 0x0F. E2 82 AC
  // starts as 2, becomes 0x82 and then 0x20AC, printed as U+20AC.
  uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return {};
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  char hex[16];
  std::snprintf(hex, sizeof hex, "U+%04X", code);
  return std::string(hex) + " \"" + std::string(text.substr(at, length)) + "\"";
}

std::string HexByte(unsigned char c) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", c);
  return hex;
}

}  // namespace

// The names in the table are in upper case, so only the letters of `name` are folded. The result
// points into the static table and stays valid for the whole run.
const CharsetInfo* CharsetByName(std::string_view name) {
  for (const CharsetInfo& cs : kCharsets) {
    const std::string_view known = cs.name;
    if (known.size() != name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < name.size() && same; ++i) same = Upper(name[i]) == known[i];
    if (same) return &cs;
  }
  return nullptr;
}

// The ids have gaps (6 is followed by 9), so an id is searched for and not used as an index.
const CharsetInfo* CharsetById(int id) {
  for (const CharsetInfo& cs : kCharsets)
    if (cs.id == id) return &cs;
  return nullptr;
}

// Exactly the table rows without an iconv name; 3 is UNICODE_FSS and 4 is UTF8. A TextCodec must
// not be built for them, as it would pass nullptr to iconv_open.
bool IsPassThroughCharset(int id) {
  return id == kCharsetNone || id == kCharsetOctets || id == 3 || id == 4;
}

// iconv_open reports failure as -1, not as a null handle. Throwing here means the destructor never
// runs, so iconv_close does not see that value.
Iconv::Iconv(const char* to, const char* from) : handle_(iconv_open(to, from)) {
  if (handle_ == reinterpret_cast<iconv_t>(-1))
    throw Error(std::string("The conversion from ") + from + " to " + to +
                " is not available in this system's iconv");
}

Iconv::~Iconv() {
  iconv_close(handle_);
}

size_t Iconv::convert(std::string_view in, char* out, size_t room, size_t& failedAt) {
  iconv(handle_, nullptr, nullptr, nullptr, nullptr);  // a fresh shift state per value
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = out;
  size_t dstLeft = room;
  // The first call converts, the second writes whatever bytes return a stateful set to its initial
  // state. iconv moves `src` past what it has converted, so on failure the distance from the start
  // is the offset wanted. A buffer that is too small ends here too, which is why the callers size
  // theirs for the worst case.
  if (iconv(handle_, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1) ||
      iconv(handle_, nullptr, nullptr, &dst, &dstLeft) == static_cast<size_t>(-1)) {
    failedAt = static_cast<size_t>(src - in.data());
    return SIZE_MAX;
  }
  return room - dstLeft;
}

// Only a reference to `charset` is kept, so it must outlive the codec; the rows of the table do.
TextCodec::TextCodec(const CharsetInfo& charset)
    : charset_(charset), encode_(charset.iconv, "UTF-8"), decode_("UTF-8", charset.iconv) {}

void TextCodec::fromUtf8(std::string_view utf8, std::string& out) {
  // No set takes more than twice the bytes of UTF-8 for a character (GB18030: 4 for 2).
  out.resize(utf8.size() * 2 + 8);
  size_t failedAt = 0;
  const size_t n = encode_.convert(utf8, out.data(), out.size(), failedAt);
  if (n == SIZE_MAX) {
    // Leaves no half-converted text behind for a caller that catches the error.
    out.clear();
    if (failedAt >= utf8.size()) throw ConversionError("the text ends inside a UTF-8 character");
    // An empty description means broken UTF-8; otherwise the character is sound and the set lacks
    // it. Offsets in messages count from 1.
    const std::string c = DescribeUtf8Char(utf8, failedAt);
    if (c.empty())
      throw ConversionError("the text is not valid UTF-8 at byte " + std::to_string(failedAt + 1) +
                            " (" + HexByte(static_cast<unsigned char>(utf8[failedAt])) + ")");
    throw ConversionError("character " + c + " cannot be stored in character set " + charset_.name);
  }
  out.resize(n);
}

// `bytes` must not view `out`, which is resized before the input is read; the same holds for
// fromUtf8.
void TextCodec::toUtf8(std::string_view bytes, std::string& out) {
  // One byte of a set never becomes more than 3 bytes of UTF-8.
  out.resize(bytes.size() * 3 + 8);
  size_t failedAt = 0;
  const size_t n = decode_.convert(bytes, out.data(), out.size(), failedAt);
  if (n == SIZE_MAX) {
    out.clear();
    const std::string what = failedAt < bytes.size()
                                 ? "byte " + HexByte(static_cast<unsigned char>(bytes[failedAt])) +
                                       " at offset " + std::to_string(failedAt + 1)
                                 : std::string("the last character");
    throw ConversionError(what + " is not a character of " + charset_.name);
  }
  out.resize(n);
}

}  // namespace tarlic::driver::firebird
