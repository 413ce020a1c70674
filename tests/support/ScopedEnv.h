// Environment variables set for the length of a test, restored afterwards
// (the time zone is re-read when TZ changes).
#pragma once
#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

namespace pwtest {

class ScopedEnv {
 public:
  ScopedEnv() = default;
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) Apply(it->first, it->second.first, it->second.second);
  }

  // Sets the variable; a null value removes it.
  ScopedEnv& Set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, {old != nullptr, old ? old : ""}});
    Apply(name, value != nullptr, value ? value : "");
    return *this;
  }

  // Clears every locale variable and sets LC_ALL (a null name leaves the
  // "C" locale).
  ScopedEnv& Locale(const char* name) {
    for (const char* var : {"LC_ALL", "LC_NUMERIC", "LC_MONETARY", "LC_TIME", "LANG"}) Set(var, nullptr);
    if (name) Set("LC_ALL", name);
    return *this;
  }

 private:
  static void Apply(const std::string& name, bool present, const std::string& value) {
    if (present)
      ::setenv(name.c_str(), value.c_str(), 1);
    else
      ::unsetenv(name.c_str());
    if (name == "TZ") ::tzset();
  }
  std::vector<std::pair<std::string, std::pair<bool, std::string>>> saved_;
};

}  // namespace pwtest
