// Firebird character sets and the conversion of text between them and UTF-8, the form in
// which every value travels between the two connections.
#pragma once

#include <iconv.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace tarlic::driver::firebird {

struct CharsetInfo {
  int id;             // RDB$CHARACTER_SET_ID
  const char* name;   // as Firebird names it
  const char* iconv;  // glibc's name; nullptr when the bytes need no conversion
  uint8_t maxBytes;   // bytes of the longest character
};

inline constexpr int kCharsetNone = 0;
inline constexpr int kCharsetOctets = 1;

// The character set of that name (any letter case), or nullptr when Firebird has none of
// that name or glibc cannot convert it.
const CharsetInfo* CharsetByName(std::string_view name);
// The character set of that id, or nullptr for an id outside the table.
const CharsetInfo* CharsetById(int id);

// True for the sets whose bytes are already UTF-8 or are kept as they are (NONE, OCTETS).
bool IsPassThroughCharset(int id);

// One direction of glibc's iconv, owned.
class Iconv {
 public:
  Iconv(const char* to, const char* from);
  ~Iconv();
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  // Converts all of `in` into `out` (at most `room` bytes). Returns the bytes written, or
  // sets `failedAt` to the offset in `in` of the first byte that could not be converted
  // and returns SIZE_MAX.
  size_t convert(std::string_view in, char* out, size_t room, size_t& failedAt);

 private:
  iconv_t handle_;
};

// Both directions between UTF-8 and one character set. Output goes into buffers the
// caller reuses, so converting row after row allocates only while the buffers grow.
class TextCodec {
 public:
  explicit TextCodec(const CharsetInfo& charset);

  const CharsetInfo& charset() const { return charset_; }

  // UTF-8 text into the character set, replacing `out`. A character the set cannot hold,
  // or bytes that are not UTF-8, raise ConversionError naming the character.
  void fromUtf8(std::string_view utf8, std::string& out);
  // Bytes of the character set into UTF-8, replacing `out`; bytes that are not text of
  // the set raise ConversionError.
  void toUtf8(std::string_view bytes, std::string& out);

 private:
  const CharsetInfo& charset_;
  Iconv encode_;
  Iconv decode_;
};

}  // namespace tarlic::driver::firebird
