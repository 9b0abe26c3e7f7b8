#pragma once
// A database client that writes down each notification with the record its area stood on when
// the notification came (a code 8 must come while the record being left is still current).
#include <string>
#include <vector>

#include "rt/db/workarea.h"
#include "rt/value/object.h"

namespace svtest {

class Recorder : public rt::Object {
 public:
  explicit Recorder(int area) : area_(area) {}
  static const rt::ClassInfo& info() {
    static const rt::ClassInfo c = [] {
      rt::ClassInfo i("Recorder", &rt::Object::staticClassInfo());
      i.method<Recorder>("notify", [](Recorder& r, rt::Args& a) {
        r.seen.push_back(std::to_string(static_cast<int>(a[1].num())) + "@" +
                         std::to_string(rt::db::areas().area(r.area_).recNo()));
      });
      return i;
    }();
    return c;
  }
  const rt::ClassInfo& classInfo() const override { return info(); }
  std::vector<std::string> seen;

 private:
  int area_;
};

}  // namespace svtest
