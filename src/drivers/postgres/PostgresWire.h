// PostgreSQL's binary forms are big-endian: their integers read and written in place, or
// appended to a buffer being built.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tarlic::driver::postgres {

inline uint16_t Get16(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return static_cast<uint16_t>((u[0] << 8) | u[1]);
}
inline uint32_t Get32(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return (uint32_t{u[0]} << 24) | (uint32_t{u[1]} << 16) | (uint32_t{u[2]} << 8) | u[3];
}
inline uint64_t Get64(const char* p) {
  return (uint64_t{Get32(p)} << 32) | Get32(p + 4);
}
inline void Put16(uint16_t v, char* p) {
  p[0] = static_cast<char>(v >> 8);
  p[1] = static_cast<char>(v);
}
inline void Put32(uint32_t v, char* p) {
  for (int i = 3; i >= 0; --i, v >>= 8) p[i] = static_cast<char>(v);
}
inline void Put64(uint64_t v, char* p) {
  for (int i = 7; i >= 0; --i, v >>= 8) p[i] = static_cast<char>(v);
}
// Whole integers at once: the encoding of every row goes through these.
inline void Append16(std::string& out, uint16_t v) {
  char bytes[2];
  Put16(v, bytes);
  out.append(bytes, 2);
}
inline void Append32(std::string& out, uint32_t v) {
  char bytes[4];
  Put32(v, bytes);
  out.append(bytes, 4);
}

}  // namespace tarlic::driver::postgres
