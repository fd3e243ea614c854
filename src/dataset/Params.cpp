/*
 * Keeps a statement's parameters as two parallel arrays: descriptions in items_, values in
 * values_, both at the same index. A TParam reaches its value through its owner and index, not a
 * pointer, because values_ may move as it grows. Adding, clearing or renaming draws a new version
 * through Touch; setting a value does not, as placeholder mappings depend only on names and
 * positions.
 */
#include "dataset/Params.h"

#include <atomic>

#include "dataset/Errors.h"
#include "util/Strings.h"

namespace tarlic {

namespace {
// One counter for all collections, so two of them cannot draw the same number.
std::atomic<uint64_t> g_paramsVersion{0};
}

void TParam::SetName(std::string_view name) {
  name_.assign(name.data(), name.size());
  owner_->Touch();
}

const tarlic::Value& TParam::AsVariant() const {
  return owner_->values_[index_];
}

void TParam::SetValue(const tarlic::Value& value) {
  owner_->values_[index_].assign(value);
  if (type_ == DataType::Unknown) type_ = value.type();
}

void TParam::Clear() {
  owner_->values_[index_].clear();
}

void TParams::Touch() {
  version_ = ++g_paramsVersion;
}

TParam& TParams::CreateParam(tarlic::DataType type, std::string_view name) {
  const int index = Count();
  items_.push_back(std::unique_ptr<TParam>(new TParam(this, index, name, type)));
  values_.emplace_back();
  Touch();
  return *items_.back();
}

void TParams::Clear() {
  items_.clear();
  values_.clear();
  Touch();
}

TParam& TParams::Items(int index) {
  if (index < 0 || index >= Count())
    throw Error("List index out of bounds (" + std::to_string(index) + ")");
  return *items_[index];
}

// The cast is harmless: the other overload only checks the index and reads.
const TParam& TParams::Items(int index) const {
  return const_cast<TParams*>(this)->Items(index);
}

TParam* TParams::FindParam(std::string_view name) {
  for (auto& p : items_)
    if (SameText(p->Name(), name)) return p.get();
  return nullptr;
}

TParam& TParams::ParamByName(std::string_view name) {
  if (TParam* p = FindParam(name)) return *p;
  throw Error("Parameter '" + std::string(name) + "' not found");
}

std::vector<TParam*> TParams::ParamsNamed(std::string_view name) {
  std::vector<TParam*> result;
  for (auto& p : items_)
    if (SameText(p->Name(), name)) result.push_back(p.get());
  return result;
}

void TParams::Assign(const TParams& source) {
  // Without this test, Clear would empty the source before it is copied.
  if (&source == this) return;
  Clear();
  for (const auto& p : source.items_) {
    TParam& copy = CreateParam(p->DataType(), p->Name());
    copy.SetSize(p->Size());
    copy.SetNumericScale(p->NumericScale());
    // Written directly, because SetValue would give a parameter of Unknown type the type of its
    // value.
    values_[copy.Index()].assign(p->AsVariant());
  }
}

}  // namespace tarlic
