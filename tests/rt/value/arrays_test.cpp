// Arrays that only hold each other are freed by the cycle collection; anything held from outside
// stays whole.
#include <gtest/gtest.h>

#include "rt/value/value.h"

namespace {

using rt::Value;

TEST(ArrayCycles, ArraysOnlyHoldingEachOtherAreFreedAndHeldOnesKeptWhole) {
  rt::collectArrayCycles();  // whatever earlier tests left
  std::weak_ptr<rt::Array> self, a, b, heldSelf, reached, inBlock;
  Value outside, block;
  {
    Value s = Value::array({Value(1)});
    s.arr().push_back(s);  // holds itself
    self = s.arrayPtr();

    Value x = Value::array(), y = Value::array({x});
    x.arr().push_back(y);  // x and y hold each other
    a = x.arrayPtr();
    b = y.arrayPtr();

    outside = Value::array();  // held by this test, holds itself and another cycle member
    Value r = Value::array({outside});
    outside.arr().push_back(outside);
    outside.arr().push_back(r);
    heldSelf = outside.arrayPtr();
    reached = r.arrayPtr();

    Value c = Value::array();
    c.arr().push_back(c);
    inBlock = c.arrayPtr();
    block = Value(rt::makeBlock([c](rt::Args&) { return c; }));  // a block holds it
  }
  EXPECT_FALSE(self.expired());  // counting references alone keeps them
  EXPECT_EQ(rt::collectArrayCycles(), 3u);
  EXPECT_TRUE(self.expired());
  EXPECT_TRUE(a.expired());
  EXPECT_TRUE(b.expired());
  ASSERT_FALSE(heldSelf.expired());
  ASSERT_FALSE(reached.expired());
  EXPECT_EQ(outside.arr().size(), 2u);
  EXPECT_EQ(reached.lock()->size(), 1u);
  ASSERT_FALSE(inBlock.expired());
  EXPECT_EQ(inBlock.lock()->size(), 1u);

  outside = Value();
  block = Value();
  EXPECT_EQ(rt::collectArrayCycles(), 3u);
  EXPECT_TRUE(heldSelf.expired());
  EXPECT_TRUE(reached.expired());
  EXPECT_TRUE(inBlock.expired());
}

}  // namespace
