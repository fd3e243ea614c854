/*
 * Converts text between the program's UTF-8 and the UTF-16 of ODBC's wide interface, refusing
 * malformed input in both directions instead of replacing it. One decoder validates UTF-8 and
 * hands each code point to a callback, which either writes UTF-16 or, for a pure check, does
 * nothing. The way back joins surrogate pairs and encodes each code point as one to four bytes.
 */
#include "drivers/odbc/OdbcText.h"

#include <cstdint>

#include "dataset/Errors.h"

namespace tarlic::driver::odbc {

namespace {

// Decodes UTF-8, giving each code point to `emit`; raises ConversionError for bytes that
// are not UTF-8 (overlong forms, surrogates, beyond U+10FFFF, cut short).
template <typename Emit>
void DecodeUtf8(std::string_view text, Emit emit) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* end = p + text.size();
  while (p < end) {
    uint32_t c = *p;
    int more = 0;
    if (c < 0x80) {
      more = 0;
    } else if ((c & 0xE0) == 0xC0 && c >= 0xC2) {
      c &= 0x1F;
      more = 1;
    } else if ((c & 0xF0) == 0xE0) {
      c &= 0x0F;
      more = 2;
    } else if ((c & 0xF8) == 0xF0 && c <= 0xF4) {
      c &= 0x07;
      more = 3;
    } else {
      throw ConversionError("text is not valid UTF-8");
    }
    // Checked before the continuation bytes are read, so that a sequence cut short at the end does
    // not run past the text.
    if (end - p < more + 1) throw ConversionError("text is not valid UTF-8");
    ++p;
    for (int i = 0; i < more; ++i, ++p) {
      if ((*p & 0xC0) != 0x80) throw ConversionError("text is not valid UTF-8");
      c = (c << 6) | (*p & 0x3F);
    }
    // E0 80 80 decodes to 0, below 0x800, and is refused as overlong; F4 90 80 80 gives 0x110000,
    // past the last code point.
    if ((more == 2 && c < 0x800) || (more == 3 && (c < 0x10000 || c > 0x10FFFF)) ||
        (c >= 0xD800 && c <= 0xDFFF))
      throw ConversionError("text is not valid UTF-8");
    emit(c);
  }
}

}  // namespace

void Utf8ToWide(std::string_view text, WideString& out) {
  out.clear();
  DecodeUtf8(text, [&out](uint32_t c) {
    if (c >= 0x10000) {
      // U+1F600 less 0x10000 is 0xF600: its upper bits, 0x3D, give D83D and its lower ten, 0x200,
      // give DE00.
      c -= 0x10000;
      out.push_back(static_cast<SQLWCHAR>(0xD800 + (c >> 10)));
      out.push_back(static_cast<SQLWCHAR>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<SQLWCHAR>(c));
    }
  });
}

void CheckUtf8(std::string_view text) {
  DecodeUtf8(text, [](uint32_t) {});
}

// Text converted before a malformed unit is met stays in `out` when the exception leaves.
void AppendWideAsUtf8(const SQLWCHAR* text, size_t length, std::string& out) {
  for (size_t i = 0; i < length; ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= length || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
        throw ConversionError("text from the ODBC driver is not valid UTF-16");
      // Joins the pair again, D83D DE00 back to U+1F600, and steps over the second unit, which the
      // loop would otherwise refuse as a lone surrogate.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      throw ConversionError("text from the ODBC driver is not valid UTF-16");
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      // U+20AC, for example, becomes E2 82 AC: four bits, then six, then six.
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
}

std::string WideToUtf8(const SQLWCHAR* text, size_t length) {
  std::string out;
  AppendWideAsUtf8(text, length, out);
  return out;
}

}  // namespace tarlic::driver::odbc
