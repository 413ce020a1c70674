// The application object of the program: the main thread's event loop, run
// for an application delegate that is told when launching begins and ends,
// when the desktop hides or shows the program, when the system asks it to
// end (SIGTERM, as a desktop sends at log-out, and SIGHUP, as a closed
// terminal does: taken from the event loop, never acted on inside the
// signal handler), and when it terminates. The program does not end when
// its last window closes unless the delegate says so. Main thread only.
#pragma once

class LApplicationDelegate {
 public:
  virtual ~LApplicationDelegate() = default;
  virtual void ApplicationWillFinishLaunching() {}
  virtual void ApplicationDidFinishLaunching() {}
  virtual void ApplicationWillHide() {}
  virtual void ApplicationWillUnhide() {}
  // Asked when the last window has closed; true ends the program.
  virtual bool ApplicationShouldTerminateAfterLastWindowClosed() { return false; }
  // The system asked the program to end (SIGTERM or SIGHUP) while its event
  // loop runs: the delegate ends it as a quit does. By default it terminates.
  virtual void ApplicationQuitRequested();
  virtual void ApplicationWillTerminate() {}
};

// Runs the application with the delegate: makes the application object when
// the process has none, tells the delegate that launching begins and ends,
// runs the event loop until TerminateApplication, then tells the delegate
// that the application terminates. A termination asked for while launching
// skips the rest of launching and the loop. Returns 0.
int RunApplication(int argc, char** argv, LApplicationDelegate* delegate);
// Ends the running application (at once when the loop runs, else before it
// starts).
void TerminateApplication();
// True once TerminateApplication was called for the running application:
// code that a modal loop returned to while the application ends does
// nothing more.
bool IsApplicationTerminating();
// The delegate's answer for the last window having closed is acted on.
void NoteLastWindowClosed();
