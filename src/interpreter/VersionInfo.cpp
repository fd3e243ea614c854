/*
 * Stamps the version into a section of the program's own executable and finds that section again
 * in an ELF file of either word size and byte order. TFileVersionInfo loads the section through
 * ReadVersionSection, checks the marker and keeps a pointer to the numbers, which GetFileVersion
 * decodes in the byte order of the file. Sizes and offsets taken from the file are checked against
 * its length or a fixed limit before they are used. A file that fails a check simply has no
 * version.
 */
#include "interpreter/VersionInfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "util/Format.h"

namespace tarlic {

namespace {

constexpr char kSectionName[] = ".tarlic_version";
constexpr char kMarker[8] = {'T', 'A', 'R', 'L', 'I', 'C', 'V', '1'};
// 8 marker bytes and 4 numbers of 2 bytes each: 16 bytes.
constexpr size_t kPayloadSize = sizeof kMarker + 4 * sizeof(uint16_t);
// No sane executable has more; a corrupt header must not make us read gigabytes.
constexpr uint64_t kMaxSections = 1 << 20;
constexpr uint64_t kMaxNameTable = 16 << 20;
constexpr uint64_t kMaxSection = 4096;

// The numbers are written in the byte order of the machine that builds the file, which is
// the byte order the ELF header of that file declares.
struct VersionSection {
  char marker[8];
  uint16_t parts[4];
};
// Padding in the struct would shift the numbers away from where the reader looks for them.
static_assert(sizeof(VersionSection) == kPayloadSize);

// The section name and marker are spelled out again here and must stay equal to kSectionName and
// kMarker, or the reader no longer finds its own stamp. gnu::used keeps the constant in the object
// file even if nothing refers to it.
[[gnu::used, gnu::section(".tarlic_version")]] const VersionSection kVersionSection = {
    {'T', 'A', 'R', 'L', 'I', 'C', 'V', '1'},
    {TARLIC_VERSION_MAJOR, TARLIC_VERSION_MINOR, TARLIC_VERSION_RELEASE, TARLIC_VERSION_BUILD}};

// Owns the descriptor. It cannot be copied, because two owners would close the same number twice.
class Fd {
 public:
  explicit Fd(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  bool Valid() const { return fd_ >= 0; }
  int Get() const { return fd_; }

 private:
  int fd_;
};

// Reads exactly `size` bytes at `offset` of a file of `fileSize` bytes.
bool ReadAt(const Fd& fd, uint64_t fileSize, uint64_t offset, uint64_t size, void* out) {
  // Written as a subtraction because offset + size could wrap around with values from a corrupt
  // header. In a file of 100 bytes, 20 bytes at 90 fail, as only 10 are left.
  if (offset > fileSize || size > fileSize - offset) return false;
  auto* bytes = static_cast<uint8_t*>(out);
  while (size > 0) {
    // pread may deliver less than asked for, so the loop goes on from where it stopped. Zero means
    // the file has become shorter since its size was taken.
    const ssize_t n = ::pread(fd.Get(), bytes, size, static_cast<off_t>(offset));
    if (n <= 0) return false;
    bytes += n;
    offset += static_cast<uint64_t>(n);
    size -= static_cast<uint64_t>(n);
  }
  return true;
}

// Decodes numbers byte by byte in the file's order, so neither the order of this machine nor the
// alignment of the data matters.
class ElfReader {
 public:
  ElfReader(bool is64, bool bigEndian) : is64_(is64), big_(bigEndian) {}
  uint64_t U16(const uint8_t* p) const { return Unsigned(p, 2); }
  uint64_t U32(const uint8_t* p) const { return Unsigned(p, 4); }
  // Fields such as offsets and sizes are 8 bytes wide in a 64-bit file and 4 in a 32-bit one.
  uint64_t Word(const uint8_t* p) const { return Unsigned(p, is64_ ? 8 : 4); }
  bool Is64() const { return is64_; }

 private:
  uint64_t Unsigned(const uint8_t* p, int size) const {
    uint64_t value = 0;
    for (int i = 0; i < size; ++i) {
      // Takes the most significant byte first: the bytes 01 02 give 258 in a big-endian file and
      // 513 in a little-endian one.
      const int index = big_ ? i : size - 1 - i;
      value = (value << 8) | p[index];
    }
    return value;
  }
  bool is64_;
  bool big_;
};

struct SectionHeader {
  uint64_t name = 0, type = 0, offset = 0, size = 0, link = 0;
};

// `p` must point to a whole entry, 64 or 40 bytes by class. The first two fields lie alike in
// both; the later ones shift because the fields between them widen.
SectionHeader DecodeSection(const ElfReader& elf, const uint8_t* p) {
  SectionHeader h;
  h.name = elf.U32(p);
  h.type = elf.U32(p + 4);
  if (elf.Is64()) {
    h.offset = elf.Word(p + 24);
    h.size = elf.Word(p + 32);
    h.link = elf.U32(p + 40);
  } else {
    h.offset = elf.Word(p + 16);
    h.size = elf.Word(p + 20);
    h.link = elf.U32(p + 24);
  }
  return h;
}

// The contents of the version section of an ELF file, or empty. `bigEndian` tells how the
// numbers in it are stored.
std::vector<uint8_t> ReadVersionSection(const std::string& path, bool& bigEndian) {
  Fd fd(path);
  if (!fd.Valid()) return {};
  struct stat info {};
  // Only a regular file has a size that the bounds checks can rely on.
  if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
  const uint64_t fileSize = static_cast<uint64_t>(info.st_size);

  uint8_t header[64] = {};
  // The first 16 bytes are laid out the same in every ELF file and tell the class, which decides
  // how long the rest of the header is.
  if (!ReadAt(fd, fileSize, 0, 16, header)) return {};
  if (std::memcmp(header,
                  "\x7f"
                  "ELF",
                  4) != 0)
    return {};
  const uint8_t elfClass = header[4];
  const uint8_t elfData = header[5];
  if ((elfClass != 1 && elfClass != 2) || (elfData != 1 && elfData != 2)) return {};
  const bool is64 = elfClass == 2;
  bigEndian = elfData == 2;
  const ElfReader elf(is64, bigEndian);
  if (!ReadAt(fd, fileSize, 0, is64 ? 64 : 52, header)) return {};

  const uint64_t shoff = is64 ? elf.Word(header + 40) : elf.Word(header + 32);
  const uint64_t shentsize = elf.U16(header + (is64 ? 58 : 46));
  uint64_t shnum = elf.U16(header + (is64 ? 60 : 48));
  uint64_t shstrndx = elf.U16(header + (is64 ? 62 : 50));
  const uint64_t minEntry = is64 ? 64 : 40;
  // Entries larger than the minimum are accepted, as the table is stepped through by shentsize.
  // Smaller ones would make DecodeSection read past an entry.
  if (shoff == 0 || shentsize < minEntry) return {};

  std::vector<uint8_t> entry(shentsize);
  // Many sections: the real count and name table index sit in section 0.
  if (shnum == 0 || shstrndx == 0xFFFF) {
    if (!ReadAt(fd, fileSize, shoff, shentsize, entry.data())) return {};
    const SectionHeader first = DecodeSection(elf, entry.data());
    if (shnum == 0) shnum = first.size;
    if (shstrndx == 0xFFFF) shstrndx = first.link;
  }
  if (shnum == 0 || shnum > kMaxSections || shstrndx >= shnum) return {};
  // The whole table must fit behind shoff: with 1000 bytes left and entries of 64, at most 15
  // sections. std::min keeps the subtraction from wrapping when shoff lies beyond the end of the
  // file.
  if (shnum > (fileSize - std::min(shoff, fileSize)) / shentsize) return {};

  // The product cannot overflow: shnum is at most 2^20 by now and shentsize comes from a 16-bit
  // field.
  std::vector<uint8_t> table(shnum * shentsize);
  if (!ReadAt(fd, fileSize, shoff, table.size(), table.data())) return {};
  const SectionHeader names = DecodeSection(elf, table.data() + shstrndx * shentsize);
  if (names.size == 0 || names.size > kMaxNameTable) return {};
  std::vector<uint8_t> nameTable(names.size);
  if (!ReadAt(fd, fileSize, names.offset, names.size, nameTable.data())) return {};

  constexpr uint64_t kNoBits = 8;
  for (uint64_t i = 0; i < shnum; ++i) {
    const SectionHeader section = DecodeSection(elf, table.data() + i * shentsize);
    // A bad name offset spoils only this section, so the search goes on.
    if (section.name >= nameTable.size()) continue;
    const size_t left = nameTable.size() - section.name;
    // The compared size includes the closing zero byte, so a longer name that merely starts the
    // same does not match. The length test comes first to keep memcmp inside the table.
    if (sizeof kSectionName > left ||
        std::memcmp(nameTable.data() + section.name, kSectionName, sizeof kSectionName) != 0) {
      continue;
    }
    // A section of type kNoBits takes up no bytes in the file. The first section of this name
    // decides: if it is unusable, no later one is tried.
    if (section.type == kNoBits || section.size < kPayloadSize || section.size > kMaxSection) {
      return {};
    }
    std::vector<uint8_t> data(section.size);
    if (!ReadAt(fd, fileSize, section.offset, data.size(), data.data())) return {};
    return data;
  }
  return {};
}

}  // namespace

std::string FileVersion::Text() const {
  return Format("%d.%d.%d.%d", Major, Minor, Release, Build);
}

TFileVersionInfo::TFileVersionInfo(std::string fileName) : fileName_(std::move(fileName)) {
  try {
    versionData_ = ReadVersionSection(fileName_, bigEndian_);
  } catch (...) {
    versionData_.clear();  // out of memory on a corrupt file: no version
  }
  // The numbers follow the marker; sections of other programs of that name carry none.
  if (versionData_.size() >= kPayloadSize &&
      std::memcmp(versionData_.data(), kMarker, sizeof kMarker) == 0) {
    // Points into versionData_, which must not change from here on.
    fixedFileInfo_ = versionData_.data() + sizeof kMarker;
  }
}

FileVersion TFileVersionInfo::GetFileVersion() const {
  if (!fixedFileInfo_) return {};
  // The class passed here has no effect, as only U16 is used and it is 2 bytes in both.
  const ElfReader elf(false, bigEndian_);
  return FileVersion{static_cast<uint16_t>(elf.U16(fixedFileInfo_)),
                     static_cast<uint16_t>(elf.U16(fixedFileInfo_ + 2)),
                     static_cast<uint16_t>(elf.U16(fixedFileInfo_ + 4)),
                     static_cast<uint16_t>(elf.U16(fixedFileInfo_ + 6))};
}

// Reads the constant in memory, where the numbers are already in this machine's order.
FileVersion BuiltVersion() {
  return FileVersion{kVersionSection.parts[0], kVersionSection.parts[1], kVersionSection.parts[2],
                     kVersionSection.parts[3]};
}

FileVersion ReadFileVersion(const std::string& path) {
  return TFileVersionInfo(path).GetFileVersion();
}

// On Linux this path leads to the executable of the running process, however it was started.
FileVersion ProgramVersion() {
  return ReadFileVersion("/proc/self/exe");
}

}  // namespace tarlic
