// The process-wide notification centre of the native side
// (LCocoaNotificationCenter.h).
#include "toolkit/cocoa/LCocoaNotificationCenter.h"

#include <QObject>
#include <QPointer>
#include <string>
#include <vector>

// One list, kept in order of registration, ties notification names to handlers. Posting walks that
// list, and the destruction of an observer takes its entries out again.
const char* const kLMacWindowDestroyNotification = "LMacWindowDestroyNotification";
const char* const kLCocoaTextInputSetText = "LCocoaTextInputSetText";
const char* const kLCocoaTextInputChanged = "LCocoaTextInputChanged";
const char* const kTextDidEndEditingNotification = "NSTextDidEndEditingNotification";
const char* const kViewFrameDidChangeNotification = "NSViewFrameDidChangeNotification";

namespace {

struct Registration {
  uint64_t serial;
  QObject* observer;
  std::string name;
  // Turns null when the object is destroyed, so anyObject is needed to tell a registration for any
  // sender from one whose sender is gone.
  QPointer<QObject> object;
  bool anyObject;
  LCocoaNotificationCenter::Handler handler;
};

struct Center {
  std::vector<Registration> registrations;
  uint64_t nextSerial = 1;
};

Center& TheCenter() {
  // Never deleted, so an observer destroyed late in program exit can still be removed from it.
  static auto* center = new Center;
  return *center;
}

}  // namespace

void LCocoaNotificationCenter::addObserver(QObject* observer, const char* name, QObject* object, Handler handler) {
  if (!observer || !name) return;
  Center& c = TheCenter();
  bool known = false;
  for (const Registration& r : c.registrations) known = known || r.observer == observer;
  // One connection to destroyed is enough, as removeObserver without a name drops all
  // registrations of the observer.
  if (!known)
    QObject::connect(observer, &QObject::destroyed, [observer] { LCocoaNotificationCenter::removeObserver(observer); });
  c.registrations.push_back({c.nextSerial++, observer, name, object, object == nullptr, std::move(handler)});
}

void LCocoaNotificationCenter::removeObserver(QObject* observer, const char* name) {
  auto& regs = TheCenter().registrations;
  std::erase_if(regs, [&](const Registration& r) { return r.observer == observer && (!name || r.name == name); });
}

void LCocoaNotificationCenter::postNotificationName(const char* name, QObject* object) {
  if (!name) return;
  // Handlers may add or remove registrations: collect the matching ones first
  // and call each only while it is still registered.
  std::vector<uint64_t> serials;
  for (const Registration& r : TheCenter().registrations)
    if (r.name == name && (r.anyObject || (r.object && r.object.data() == object))) serials.push_back(r.serial);
  for (uint64_t serial : serials) {
    // A copy, so that a handler which removes its own registration does not destroy the function
    // that is running.
    Handler handler;
    for (const Registration& r : TheCenter().registrations)
      if (r.serial == serial) handler = r.handler;
    if (handler) handler(object);
  }
}
