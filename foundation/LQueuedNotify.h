// Notifications from any thread to handlers that run on the main thread, and
// the two pumps that let main-thread code wait while the program stays live.
//
// LThreadQueuedNotify carries a bare signal, LQueuedNotifyDataHandler a
// 32-bit code with a block of bytes (copied) or a 64-bit integer. Deliveries
// run on the main thread in the order they were posted. Both objects are
// created and destroyed on the main thread; once destroyed (or shut down with
// destroyNotify) their handler receives nothing more, not even deliveries
// already queued. Threads that post to an object must be stopped before the
// object is destroyed.
//
// Main-thread delivery needs the application object (see
// platform/PlatformMainLoop.h: PlatformEnsureApplication).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "foundation/LContainers.h"

// One data notification: the code, and either a copy of the bytes or the
// integer.
class LNotifyDataObject {
 public:
  uint32_t code;
  uint64_t intData;
  LDataBuffer data;
  bool bHasData;

  // With bytes, n bytes are copied; without, n is the integer handed on.
  LNotifyDataObject(uint32_t code, const void* bytes, uint64_t n);
};

// What a dispatcher delivers to on the main thread.
class LNotifyReceiver {
 public:
  virtual void receiveNotify(LNotifyDataObject* data) = 0;

 protected:
  ~LNotifyReceiver() = default;
};

// Queues deliveries on the main thread for its receiver. Each queued delivery
// keeps the dispatcher alive; the receiver is read on the main thread when
// the delivery runs, so a receiver cleared meanwhile receives nothing.
class LNotifyMessageDispatcher : public std::enable_shared_from_this<LNotifyMessageDispatcher> {
 public:
  // Any thread. Dropped while draining.
  void dispatchData(std::shared_ptr<LNotifyDataObject> data);
  // Main thread. Drops new posts until every delivery queued so far has run.
  void drainMessages();
  LNotifyReceiver* receiver() const { return _receiver; }
  void setReceiver(LNotifyReceiver* r) { _receiver = r; }

 private:
  std::atomic<bool> bDrainingMessages{false};
  LNotifyReceiver* _receiver = nullptr;  // not owned; main thread only
};

// The part the two delivery objects share: the dispatcher and its shut-down.
class LQueuedNotifyImplBase : public LNotifyReceiver {
 public:
  LQueuedNotifyImplBase();
  virtual ~LQueuedNotifyImplBase() = default;
  LQueuedNotifyImplBase(const LQueuedNotifyImplBase&) = delete;
  LQueuedNotifyImplBase& operator=(const LQueuedNotifyImplBase&) = delete;

  // Main thread. Shuts the delivery down: new posts are dropped and those
  // already queued reach nobody. Nothing when already shut down.
  void destroyNotify();

 protected:
  // Any thread.
  void post(std::shared_ptr<LNotifyDataObject> data);

 private:
  std::mutex dispatcherLock_;
  std::shared_ptr<LNotifyMessageDispatcher> dispatcher_;
};

class LThreadQueuedNotify;
class LQueuedNotifyDataHandler;

class LThreadQueuedNotifyImpl : public LQueuedNotifyImplBase {
 public:
  explicit LThreadQueuedNotifyImpl(LThreadQueuedNotify* iface) : pInterface(iface) {}
  void postNotify() { post(nullptr); }
  // Main thread: calls the handler when the interface is set.
  void invokeEvNotify();
  LThreadQueuedNotify* interface() const { return pInterface; }
  void setInterface(LThreadQueuedNotify* iface) { pInterface = iface; }
  void receiveNotify(LNotifyDataObject*) override { invokeEvNotify(); }

 private:
  LThreadQueuedNotify* pInterface;
};

class LQueuedNotifyDataHandlerImpl : public LQueuedNotifyImplBase {
 public:
  explicit LQueuedNotifyDataHandlerImpl(LQueuedNotifyDataHandler* iface) : pInterface(iface) {}
  void postNotifyData(std::shared_ptr<LNotifyDataObject> data) { post(std::move(data)); }
  // Main thread: calls the handler with the code and the bytes and their
  // length, or a null pointer and the integer.
  void invokeEvNotify(LNotifyDataObject* data);
  LQueuedNotifyDataHandler* interface() const { return pInterface; }
  void setInterface(LQueuedNotifyDataHandler* iface) { pInterface = iface; }
  void receiveNotify(LNotifyDataObject* data) override { invokeEvNotify(data); }

 private:
  LQueuedNotifyDataHandler* pInterface;
};

// A signal to the main thread; subclasses handle it in OnNotify.
class LThreadQueuedNotify {
 public:
  LThreadQueuedNotifyImpl* pImpl;

  LThreadQueuedNotify();
  // Main thread.
  virtual ~LThreadQueuedNotify();
  LThreadQueuedNotify(const LThreadQueuedNotify&) = delete;
  LThreadQueuedNotify& operator=(const LThreadQueuedNotify&) = delete;

  virtual void OnNotify() = 0;
  // On the main thread calls OnNotify at once; on any other thread queues it.
  void Notify();
};

// A code with bytes or an integer to the main thread; subclasses handle it in
// OnNotifyData.
class LQueuedNotifyDataHandler {
 public:
  LQueuedNotifyDataHandlerImpl* pImpl;

  LQueuedNotifyDataHandler();
  // bytes is null for a notification that carries the integer lengthOrValue.
  virtual void OnNotifyData(uint32_t code, const void* bytes, uint64_t lengthOrValue) = 0;
  // Main thread.
  virtual ~LQueuedNotifyDataHandler();
  LQueuedNotifyDataHandler(const LQueuedNotifyDataHandler&) = delete;
  LQueuedNotifyDataHandler& operator=(const LQueuedNotifyDataHandler&) = delete;

  // Any thread: queues OnNotifyData for the main thread. With bytes, n bytes
  // are copied now; without, n is the integer handed on.
  void PostNotifyData(uint32_t code, const void* bytes, uint64_t n);
};

// Main thread. Handles every event waiting now; while a modal window is up,
// user input aimed at other windows is discarded.
void DispatchPendingEvents();

// Main thread. Runs the main event loop until the condition holds (1) or,
// when timed, until ms have passed (2). A condition that holds at the start
// answers 1 without running the loop.
int RunLoopUntil(const std::function<bool()>& condition, bool timed, uint32_t ms);
