// The progress window of promised files: its operation is the collection.
#include "toolkit/views/LPromisedFilesProgressDialog.h"

LPromisedFilesProgressDialog::LPromisedFilesProgressDialog(LPromisedFilesData* data)
    : LProgressDialog("Getting Files From Source Application"), pData(data) {
  imageResourceId = kProgressImageResource;
}

LTaskResult LPromisedFilesProgressDialog::RunTask() {
  nResult = pData ? CollectPromisedFiles(this, pData) : kTaskFailed;
  return nResult;
}
