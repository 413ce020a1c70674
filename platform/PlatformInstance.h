// One running copy of the program per user and book: the first copy listens
// on a local socket under a name the caller makes (of the user and the
// book); a later start sends it a one-line request and ends once the first
// copy has answered. The socket lives in Linux's abstract namespace, so it
// goes with the process that holds it and leaves no file behind; each side
// checks that the other runs as the same user, and a request from anyone
// else is dropped unread.
//
// Not here: what a request asks for (the application's delegate decides).
#pragma once

#include <functional>
#include <memory>
#include <string>

// What Listen found.
enum PlatformInstanceClaim : int {
  kInstanceFirst = 0,        // this process holds the name and listens
  kInstanceRunning = 1,      // a copy of this user holds it: send it the request
  kInstanceUnavailable = 2,  // neither (no socket, or the name is held by another user): run alone
};

class PlatformInstanceChannel {
 public:
  PlatformInstanceChannel();
  ~PlatformInstanceChannel();
  PlatformInstanceChannel(const PlatformInstanceChannel&) = delete;
  PlatformInstanceChannel& operator=(const PlatformInstanceChannel&) = delete;

  // Takes the name (at most 100 bytes) for this process.
  PlatformInstanceClaim Listen(const char* name);
  // Main thread, with the application object: from now on each request that
  // arrives is handed to onRequest on the main thread (one line, at most
  // 4096 bytes, without its line end); its sender gets its answer once
  // onRequest has returned. A request that came before is handed on too.
  void Watch(std::function<void(const std::string& request)> onRequest);
  // Stops listening and gives the name up (also done by the destructor).
  void Close();
  bool IsListening() const { return nListenFd >= 0; }

 private:
  struct Watcher;  // the event loop's watch of the socket

  void AcceptOne();

  int nListenFd = -1;                  // the listening socket; -1 when none
  std::unique_ptr<Watcher> pWatcher;   // while Watch is on
  std::function<void(const std::string&)> fnOnRequest;
};

// Sends the request (one line) to the copy that holds the name and waits up
// to ms for its answer. True when that copy, running as this user, took it.
bool PlatformSendInstanceRequest(const char* name, const char* request, int ms);
