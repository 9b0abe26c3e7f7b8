#pragma once
// The runtime's names that the program's code uses everywhere, said once for all of namespace sv
// instead of at the top of every file.
#include "rt/value/value.h"

namespace rt::db {}
namespace rt::ui {}

namespace sv {

using rt::Args;
using rt::Text;
using rt::Value;
namespace db = rt::db;
namespace ui = rt::ui;

}  // namespace sv
