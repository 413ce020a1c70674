// The process-wide notification centre of the native side: a named
// notification posted with an object reaches every observer registered for
// that name and that object (or for any object). Observers are removed when
// they are destroyed. Main thread only.
#pragma once
#include <functional>

class QObject;

// Names of the toolkit's notifications.
extern const char* const kLMacWindowDestroyNotification;   // "LMacWindowDestroyNotification"
extern const char* const kLCocoaTextInputSetText;          // "LCocoaTextInputSetText"
extern const char* const kLCocoaTextInputChanged;          // "LCocoaTextInputChanged"
extern const char* const kTextDidEndEditingNotification;   // "NSTextDidEndEditingNotification"
extern const char* const kViewFrameDidChangeNotification;  // "NSViewFrameDidChangeNotification"

class LCocoaNotificationCenter {
 public:
  using Handler = std::function<void(QObject* object)>;

  // Registers a handler owned by the observer; a null object observes the
  // name from any sender.
  static void addObserver(QObject* observer, const char* name, QObject* object, Handler handler);
  // Removes the observer's registrations for the name (every name when null).
  static void removeObserver(QObject* observer, const char* name = nullptr);
  // Calls the matching handlers, in the order they were registered.
  static void postNotificationName(const char* name, QObject* object);
};
