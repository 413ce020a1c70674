// One running copy of the program per user and book. Which copy is first is
// decided by an exclusive lock on a file in the user's private data folder,
// which no other user can take or hold; the lock goes with the process that
// holds it. The first copy also listens on a local socket under a name the
// caller makes (of the user and the book); a later start sends it a one-line
// request there ("come forward") and ends once the first copy has answered.
// The socket lives in Linux's abstract namespace, where any local user may
// bind any name: it only carries the request, and a name held by someone
// else never makes a start believe that no copy runs. Each side checks that
// the other runs as the same user; a connection of anyone else is closed
// unread, and the running copy reads each request without ever waiting for
// it, so that an idle connection holds nothing up.
//
// Not here: what a request asks for (the application's delegate decides).
#pragma once

#include <functional>
#include <memory>
#include <string>

// What Listen found.
enum PlatformInstanceClaim : int {
  kInstanceFirst = 0,        // this process holds the lock (and listens, unless the name was taken)
  kInstanceRunning = 1,      // another copy holds the lock: send it the request
  kInstanceUnavailable = 2,  // the lock file cannot be opened or locked: run alone
};

class PlatformInstanceChannel {
 public:
  PlatformInstanceChannel();
  ~PlatformInstanceChannel();
  PlatformInstanceChannel(const PlatformInstanceChannel&) = delete;
  PlatformInstanceChannel& operator=(const PlatformInstanceChannel&) = delete;

  // Takes the lock on the file at lockPath (created when missing, mode
  // 0600) and, when that succeeded, the socket name (at most 100 bytes)
  // for this process.
  PlatformInstanceClaim Listen(const char* name, const char* lockPath);
  // Main thread, with the application object: from now on each request that
  // arrives is handed to onRequest on the main thread (one line, at most
  // 4096 bytes, without its line end); its sender gets its answer once
  // onRequest has returned. A request that came before is handed on too.
  void Watch(std::function<void(const std::string& request)> onRequest);
  // Stops listening, gives the name up and releases the lock (also done by
  // the destructor).
  void Close();
  bool HoldsLock() const { return nLockFd >= 0; }
  bool IsListening() const { return nListenFd >= 0; }
  // Connections accepted whose request has not come whole yet.
  size_t PendingConnections() const;

 private:
  struct Watcher;  // the event loop's watch of the socket and of its connections

  void AcceptAll();

  int nLockFd = -1;                   // the lock file, held exclusively; -1 when none
  int nListenFd = -1;                 // the listening socket; -1 when none
  std::unique_ptr<Watcher> pWatcher;  // while Watch is on
  std::function<void(const std::string&)> fnOnRequest;
};

// Sends the request (one line) to the copy that holds the name and waits up
// to ms for its answer. True when that copy, running as this user, took it.
bool PlatformSendInstanceRequest(const char* name, const char* request, int ms);
