// The nine trigger kinds and a set of them. Kind i is bit i of the set; the numbering is the
// one the trigger catalogue uses for the kind of a trigger.
#pragma once

#include <cstdint>

namespace tarlic {

enum TTriggerKind : uint8_t {
  tkBeforeInsert = 0,
  tkAfterInsert = 1,
  tkBeforeUpdate = 2,
  tkAfterUpdate = 3,
  tkBeforeDelete = 4,
  tkAfterDelete = 5,
  tkInsteadInsert = 6,
  tkInsteadUpdate = 7,
  tkInsteadDelete = 8,
};
constexpr int kTriggerKindCount = 9;

// A set of trigger kinds held in 16 bits.
class TTriggerKinds {
 public:
  constexpr TTriggerKinds() = default;
  constexpr explicit TTriggerKinds(uint16_t bits) : bits_(bits) {}

  constexpr bool Contains(int kind) const {
    return kind >= 0 && kind < kTriggerKindCount && (bits_ >> kind) & 1u;
  }
  constexpr void Include(int kind) {
    if (kind >= 0 && kind < kTriggerKindCount) bits_ |= static_cast<uint16_t>(1u << kind);
  }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr uint16_t Bits() const { return bits_; }
  friend constexpr bool operator==(TTriggerKinds, TTriggerKinds) = default;

 private:
  uint16_t bits_ = 0;
};

}  // namespace tarlic
