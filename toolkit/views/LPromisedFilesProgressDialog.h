// The progress window shown while files another program promised are
// collected from the paste folder and moved on to the chosen folder.
#pragma once
#include "toolkit/LProgressDialog.h"
#include "toolkit/views/LDragFlavors.h"

class LPromisedFilesProgressDialog : public LProgressDialog {
 public:
  // The data stays the caller's and must outlive Run.
  explicit LPromisedFilesProgressDialog(LPromisedFilesData* data);

  // Collects the files (CollectPromisedFiles) and keeps its answer.
  LTaskResult RunTask() override;

  LPromisedFilesData* pData;          // the files to collect; not owned
  LTaskResult nResult = kTaskFailed;  // CollectPromisedFiles' answer; failed until it has run
};
