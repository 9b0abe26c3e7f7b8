#pragma once
// Boxes for a test in which another workstation holds a record or table: the question that names
// it (Nochmal versuchen / Abbrechen) lets the other side go and is answered Retry; every other box
// goes to the test's scripted boxes.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "rt/ui/boxes.h"

namespace svtest {

class HeldThenLetGo : public rt::ui::BoxService {
 public:
  HeldThenLetGo(std::shared_ptr<rt::ui::BoxService> rest, std::function<void()> letGo)
      : rest_(std::move(rest)), letGo_(std::move(letGo)) {}
  int ask(const rt::ui::BoxRequest& r) override {
    if (r.buttons != rt::ui::mb::RetryCancel ||
        r.text.toUtf8().find("an einem anderen Arbeitsplatz gesperrt") == std::string::npos)
      return rest_->ask(r);
    held.push_back(r.text.toUtf8());
    if (letGo_) letGo_();
    return rt::ui::mb::AnsRetry;
  }
  std::vector<std::string> held;

 private:
  std::shared_ptr<rt::ui::BoxService> rest_;
  std::function<void()> letGo_;
};

}  // namespace svtest
