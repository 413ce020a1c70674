// The progress dialog: a small modal window with an icon, two status lines,
// a progress bar and a Cancel button that is at the same time the task
// context of the long operation it shows. The operation runs on the main
// thread; every wait and stop test of the context handles the window's
// events, so the window repaints and Cancel works while the operation
// blocks. A subclass supplies the operation as RunTask.
#pragma once
#include "toolkit/LDialog.h"
#include "toolkit/LModalTaskContext.h"

// Control ids of the progress window.
constexpr int kIdProgressStatus1 = 101;
constexpr int kIdProgressStatus2 = 102;
constexpr int kIdProgressBar = 104;
constexpr int kIdProgressExtraLine = 106;
constexpr int kIdProgressCredit = 107;
constexpr int kIdProgressIcon = 110;
// The picture of the progress window.
constexpr int kProgressImageResource = 323;

class LProgressDialog : public LModalTaskContext, public LDialog {
 public:
  // The message is the window title and the heading of error boxes.
  explicit LProgressDialog(const char* message);
  ~LProgressDialog() override;

  // Creates the window, runs RunTask inside the modal session and removes
  // the window again; RunTask's result, kTaskFailed when the window could not
  // be made (the task never ran).
  LTaskResult Run(LNativeView parentView);
  // Creates the window and begins the session; the caller does the work
  // through the task context and ends with EndModal.
  bool Show(LNativeView parentView);
  // False (nothing made) when the window cannot be created.
  bool Create(LNativeView parentView, bool withExtraLine);
  void CreateWindow();
  void BeginModal();
  void EndModal();
  // Disables Cancel and asks the operation to stop.
  virtual void RequestStop();
  void Stop() { RequestStop(); }
  // The operation; its result is Run's.
  virtual LTaskResult RunTask() { return kTaskDone; }

  // The task context's reports.
  void ReportError(const char* text) override;
  // Line 0 is static text 101, line 1 static text 102; others are ignored.
  void SetStatusText(const char* text, int line) override;
  void SetProgress(double fraction) override;
  void BeginIndeterminate() override;
  void EndIndeterminate() override;
  // Puts the progress bar (104) into, or out of, the animated mode; the
  // task context's Begin/EndIndeterminate come here.
  virtual void StartIndeterminate();
  virtual void StopIndeterminate();
  // EndModal, then the dialog forgets its parent window.
  void CloseAndDetachParent();

  // Cancel, Escape and the close box only ask the operation to stop; the
  // window goes when the operation returns.
  void EndDialog(int code) override;
  void Close() override;

  LWindow* parentWindow = nullptr;  // the top-level window the dialog is attached to
  LNativeView parentView = nullptr;
  bool extraLine = false;  // a third text line (106) below the bar
  const char* message;
  int imageResourceId = kProgressImageResource;

 private:
  bool attached = false;  // the window is a child window of parentWindow
};

// The progress dialog that application code shows around work it does
// itself on the main thread (deleting a set of records, say): it shows over
// the window given to it, the caller reports through the task context and
// ends it with Close, and destroying it ends a run still going.
class LProgressDialogWithParent : public LProgressDialog {
 public:
  LProgressDialogWithParent(const char* message, LWindow* parent);
  // Ends the modal run (EndModal) and forgets the parent.
  ~LProgressDialogWithParent() override;

  using LProgressDialog::Show;
  // Shows the window over the parent given at construction (over the modal
  // window without one) and begins the session.
  bool Show();
  // Ends the run and removes the window: CloseAndDetachParent.
  void Close() override;
  // The caller does the work: nothing to run.
  LTaskResult RunTask() override { return kTaskDone; }
};
