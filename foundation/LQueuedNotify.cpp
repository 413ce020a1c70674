// Notifications from any thread to main-thread handlers, and the pumps that
// keep the program live while it waits (LQueuedNotify.h).
#include "foundation/LQueuedNotify.h"

#include <cstring>

#include "foundation/LTaskContext.h"
#include "platform/PlatformMainLoop.h"

// Carries notifications from a posting thread to a handler on the main thread, and runs the main
// loop while a caller waits. A post copies the dispatcher pointer under a lock, and the dispatcher
// queues a closure that looks up its receiver only when it runs. That receiver is the
// implementation object, which forwards to the public object's virtual handler. Shut-down detaches
// the dispatcher and clears the receiver, so closures still queued find nobody.
LNotifyDataObject::LNotifyDataObject(uint32_t c, const void* bytes, uint64_t n)
    : code(c), intData(n), bHasData(bytes != nullptr) {
  if (bytes && n && data.Allocate(n)) {
    std::memcpy(data.pData, bytes, n);
    data.nSize = n;
  }
}

// ---- LNotifyMessageDispatcher ----

void LNotifyMessageDispatcher::dispatchData(std::shared_ptr<LNotifyDataObject> data) {
  if (bDrainingMessages.load()) return;
  PlatformPostToMainThread([self = shared_from_this(), data = std::move(data)] {
    if (LNotifyReceiver* r = self->receiver()) r->receiveNotify(data.get());
  });
}

void LNotifyMessageDispatcher::drainMessages() {
  bDrainingMessages.store(true);
  // Runs after every delivery queued before it.
  PlatformPostToMainThread([self = shared_from_this()] { self->bDrainingMessages.store(false); });
}

// ---- Delivery objects ----

LQueuedNotifyImplBase::LQueuedNotifyImplBase() : dispatcher_(std::make_shared<LNotifyMessageDispatcher>()) {
  dispatcher_->setReceiver(this);
}

void LQueuedNotifyImplBase::post(std::shared_ptr<LNotifyDataObject> data) {
  std::shared_ptr<LNotifyMessageDispatcher> d;
  {
    // The lock covers only the pointer copy; the local reference keeps the dispatcher alive if
    // destroyNotify swaps it out meanwhile.
    std::lock_guard<std::mutex> guard(dispatcherLock_);
    d = dispatcher_;
  }
  if (d) d->dispatchData(std::move(data));
}

void LQueuedNotifyImplBase::destroyNotify() {
  std::shared_ptr<LNotifyMessageDispatcher> d;
  {
    std::lock_guard<std::mutex> guard(dispatcherLock_);
    // The swap leaves the member null, so later posts are dropped and a second call returns below.
    d.swap(dispatcher_);
  }
  if (!d) return;
  d->drainMessages();
  d->setReceiver(nullptr);
}

void LThreadQueuedNotifyImpl::invokeEvNotify() {
  if (pInterface) pInterface->OnNotify();
}

// Code 7 posted with null bytes and n = 42 arrives as (7, nullptr, 42).
void LQueuedNotifyDataHandlerImpl::invokeEvNotify(LNotifyDataObject* data) {
  if (!pInterface || !data) return;
  if (data->bHasData)
    pInterface->OnNotifyData(data->code, data->data.pData, data->data.nSize);
  else
    pInterface->OnNotifyData(data->code, nullptr, data->intData);
}

LThreadQueuedNotify::LThreadQueuedNotify() : pImpl(new LThreadQueuedNotifyImpl(this)) {}

LThreadQueuedNotify::~LThreadQueuedNotify() {
  pImpl->setInterface(nullptr);
  // Must precede the delete: queued closures keep the dispatcher alive, and its receiver is a raw
  // pointer to pImpl.
  pImpl->destroyNotify();
  delete pImpl;
}

// A main-thread call runs the handler before signals still queued from other threads.
void LThreadQueuedNotify::Notify() {
  if (PlatformIsMainThread())
    OnNotify();
  else
    pImpl->postNotify();
}

LQueuedNotifyDataHandler::LQueuedNotifyDataHandler() : pImpl(new LQueuedNotifyDataHandlerImpl(this)) {}

LQueuedNotifyDataHandler::~LQueuedNotifyDataHandler() {
  pImpl->setInterface(nullptr);
  pImpl->destroyNotify();
  delete pImpl;
}

void LQueuedNotifyDataHandler::PostNotifyData(uint32_t code, const void* bytes, uint64_t n) {
  pImpl->postNotifyData(std::make_shared<LNotifyDataObject>(code, bytes, n));
}

// ---- Pumps ----

void DispatchPendingEvents() { PlatformDispatchPendingEvents(); }

int RunLoopUntil(const std::function<bool()>& condition, bool timed, uint32_t ms) {
  const uint32_t start = TaskClockMs();
  if (condition()) return 1;
  for (;;) {
    if (timed) {
      // Unsigned subtraction survives clock wrap-around: start 0xFFFFFFF0 and now 0x10 give 32.
      const uint32_t elapsed = TaskClockMs() - start;
      PlatformRunMainLoopOnce(elapsed >= ms ? 0 : ms - elapsed);
      DispatchPendingEvents();
      if (TaskClockMs() - start >= ms) return 2;
    } else {
      PlatformRunMainLoopOnce(-1);
      DispatchPendingEvents();
    }
    if (condition()) return 1;
  }
}
