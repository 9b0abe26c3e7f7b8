#pragma once
#include <gtest/gtest.h>

#include "rt/value/functions.h"
#include "rt/value/settings.h"

// Every test starts from the runtime defaults and leaves them behind.
class ValueTest : public ::testing::Test {
 protected:
  void SetUp() override { rt::settings::resetToDefaults(); }
  void TearDown() override {
    rt::settings::resetToDefaults();
    rt::setClock({});
  }
};

inline std::string u8(const rt::Text& t) { return t.toUtf8(); }
