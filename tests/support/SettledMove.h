// A mover that keeps its settings with it, for tests that set a move up field by field and
// then run it.
#pragma once

#include "move/AccessMover.h"
#include "move/MoveSettings.h"

namespace tarlic::test {

template <class Base = TDBAMove>
class SettledMove : public Base {
 public:
  TMoveSettings Settings;

  using Base::Execute;
  const TMoveResult& Execute() { return Base::Execute(Settings); }
};

}  // namespace tarlic::test
