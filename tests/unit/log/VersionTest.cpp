// The version stored in the executable file and read back from it.
#include <gtest/gtest.h>

#include <string>

#include "ScratchDir.h"
#include "interpreter/Interpreter.h"
#include "interpreter/VersionInfo.h"

namespace tarlic::test {
namespace {

TEST(Version, ExecutablesCarryTheBuiltVersion) {
  const FileVersion built = BuiltVersion();
  // Zeros are also what the reader gives for a file without a version, so a build that carried
  // none would otherwise pass the comparisons below.
  EXPECT_NE(built.Text(), "0.0.0.0");
  EXPECT_EQ(ReadFileVersion(TARLIC_BINARY).Text(), built.Text());
  // This test program links the interpreter too, so it carries the same section.
  EXPECT_EQ(ProgramVersion().Text(), built.Text());
  EXPECT_EQ(TFileVersionInfo(TARLIC_BINARY).FileName(), TARLIC_BINARY);
}

TEST(Version, TextFormIsFourDecimalNumbers) {
  EXPECT_EQ((FileVersion{5, 3, 0, 1}).Text(), "5.3.0.1");
  EXPECT_EQ((FileVersion{65535, 0, 65535, 7}).Text(), "65535.0.65535.7");
}

TEST(Version, FilesWithoutTheSectionGiveZero) {
  ScratchDir dir;
  WriteFileBytes(dir.File("text.txt"), "not an executable");
  WriteFileBytes(dir.File("empty"), "");
  // The literal is split because a hex escape takes every hex digit after it, and the E of ELF is
  // one. The length 7 plus 57 zero bytes gives 64, a complete 64-bit ELF header that describes no
  // sections.
  WriteFileBytes(dir.File("elf-header-only"), std::string("\x7f"
                                                          "ELF\x02\x01\x01",
                                                          7) +
                                                  std::string(57, '\0'));
  for (const std::string& path :
       {dir.File("text.txt"), dir.File("empty"), dir.File("elf-header-only"), dir.File("missing"),
        dir.path().string(), std::string("/bin/sh")}) {
    EXPECT_EQ(ReadFileVersion(path).Text(), "0.0.0.0") << path;
  }
}

TEST(Version, DamagedExecutablesNeverCrashTheReader) {
  ScratchDir dir;
  const std::string image = ReadFileBytes(TARLIC_BINARY);
  // Makes the cuts and offsets below valid: size() - 64 cannot wrap around, and each overwritten
  // byte lies inside the image.
  ASSERT_GT(image.size(), 4096u);
  const std::string damaged = dir.File("damaged");
  // Cut short at many points, including inside the header and the section table.
  for (size_t size : {size_t{0}, size_t{4}, size_t{20}, size_t{63}, size_t{64}, image.size() / 2,
                      image.size() - 64, image.size() - 1}) {
    WriteFileBytes(damaged, std::string_view(image).substr(0, size));
    // Even a single byte missing from the end has to give zeros, not a version read from what is
    // left.
    EXPECT_EQ(ReadFileVersion(damaged).Text(), "0.0.0.0") << size;
  }
  // Header fields overwritten with extreme values.
  for (size_t offset : {4u, 5u, 40u, 44u, 58u, 60u, 62u}) {
    for (unsigned char value : {0x00, 0x01, 0x7f, 0xff}) {
      // A fresh copy each time, so that damage does not add up and a failure belongs to one offset
      // and value.
      std::string copy = image;
      copy[offset] = static_cast<char>(value);
      // Two neighbouring bytes are set, so offset 62 reaches byte 63, the last of a 64-byte
      // header.
      copy[offset + 1] = static_cast<char>(value);
      WriteFileBytes(damaged, copy);
      const std::string text = ReadFileVersion(damaged).Text();
      // Both answers are accepted because some overwrites may leave what the reader needs intact;
      // a third text would mean it took other bytes for a version.
      EXPECT_TRUE(text == "0.0.0.0" || text == BuiltVersion().Text()) << offset << " " << text;
    }
  }
}

}  // namespace
}  // namespace tarlic::test
