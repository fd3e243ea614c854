#include "drivers/firebird/FirebirdBlob.h"

#include <algorithm>

#include "drivers/firebird/FirebirdCharset.h"
#include "drivers/firebird/FirebirdError.h"
#include "drivers/firebird/FirebirdHandles.h"

namespace tarlic::driver::firebird {

namespace {

constexpr size_t kMaxSegment = 65535;  // a segment length is an unsigned short
// UTF-8 bytes converted at a time: converted, they stay below a segment in any set.
constexpr size_t kTextPiece = 16384;

// The length of the longest prefix of `text` no longer than `n` that ends between
// UTF-8 characters (all of a piece that is no valid UTF-8 there).
size_t CutBetweenChars(std::string_view text, size_t n) {
  if (n >= text.size()) return text.size();
  size_t cut = n;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return cut > 0 ? cut : n;
}

// The stored length of the blob; only a hint, since a transliterating filter may change it.
size_t TotalLength(BlobHandle& blob) {
  ISC_STATUS_ARRAY status;
  const char item = isc_info_blob_total_length;
  char info[32];
  isc_blob_info(status, blob.handle(), 1, &item, sizeof info, info);
  Check(status);
  if (info[0] != isc_info_blob_total_length) return 0;
  const short length = static_cast<short>(isc_vax_integer(info + 1, 2));
  const ISC_LONG total = isc_vax_integer(info + 3, length);
  return total > 0 ? static_cast<size_t>(total) : 0;
}

}  // namespace

void ReadBlob(isc_db_handle* db, isc_tr_handle* tr, ISC_QUAD id, std::string& out) {
  BlobHandle blob;
  blob.open(db, tr, &id);
  // One byte more than the stated length lets the end-of-blob call land without growing.
  out.resize(TotalLength(blob) + 1);
  size_t pos = 0;
  ISC_STATUS_ARRAY status;
  for (;;) {
    if (pos == out.size()) out.resize(out.size() + std::max(out.size(), kMaxSegment));
    const auto want = static_cast<unsigned short>(std::min(out.size() - pos, kMaxSegment));
    unsigned short got = 0;
    isc_get_segment(status, blob.handle(), &got, want, out.data() + pos);
    pos += got;
    if (!Failed(status) || status[1] == isc_segment) continue;  // isc_segment: more follows
    if (status[1] == isc_segstr_eof) break;
    ThrowStatus(status);
  }
  out.resize(pos);
  blob.close();
}

ISC_QUAD WriteBlob(isc_db_handle* db, isc_tr_handle* tr, std::string_view data, bool utf8) {
  BlobHandle blob;
  ISC_QUAD id{};
  blob.create(db, tr, &id);
  ISC_STATUS_ARRAY status;
  size_t pos = 0;
  while (pos < data.size()) {
    const size_t n = utf8 ? CutBetweenChars(data.substr(pos), kMaxSegment)
                          : std::min(data.size() - pos, kMaxSegment);
    isc_put_segment(status, blob.handle(), static_cast<unsigned short>(n), data.data() + pos);
    Check(status);
    pos += n;
  }
  blob.close();
  return id;
}

ISC_QUAD WriteTextBlob(isc_db_handle* db, isc_tr_handle* tr, std::string_view text,
                       TextCodec& codec, std::string& scratch) {
  BlobHandle blob;
  ISC_QUAD id{};
  blob.create(db, tr, &id);
  ISC_STATUS_ARRAY status;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t n = CutBetweenChars(text.substr(pos), kTextPiece);
    codec.fromUtf8(text.substr(pos, n), scratch);
    isc_put_segment(status, blob.handle(), static_cast<unsigned short>(scratch.size()),
                    scratch.data());
    Check(status);
    pos += n;
  }
  blob.close();
  return id;
}

}  // namespace tarlic::driver::firebird
