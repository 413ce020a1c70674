// The statement download's transport and data: the OFX request posted over TLS
// to the institution's server, the reply read whole, its sign-on status, and
// the texts that explain a refused sign-on. Statuses are those of the network
// layer: kTaskDone, kTaskStopped or kTaskFailed.
#pragma once

#include <ctime>

#include "app/online/LOFXRequest.h"
#include "datastore/LSQLDatabase.h"
#include "foundation/LTaskContext.h"

// Largest reply body the transport accepts.
constexpr uint64_t kMaxOFXReplyBytes = 32ULL << 20;

// Whether a server may receive a request with the bank password: the
// address passes the URL syntax test, its scheme is https and its host is a
// host name or address with an optional port.
bool IsAcceptableOFXServerURL(const char* url);

// Posts the connection's request to the host of its info over TLS and reads
// the reply's body into the response text, then its sign-on status. An
// address that is not https, a server whose certificate does not verify,
// a reply other than 200, a reply without a plain decimal Content-Length or
// with one above kMaxOFXReplyBytes, and a body that holds a NUL byte fail
// (2) with the response empty; the body is otherwise kept byte for byte.
// The request is only sent once the TLS session stands.
LTaskResult PostOFXRequest(LTaskContext& task, LOFXConnection& connection);

// Fills the status code and message from the response text: the STATUS of
// the first sign-on response set (code 0 when there is none); a parse error
// of the reply goes to the message.
void ReadOFXSignonStatus(LOFXConnection& connection);

// The text shown for a refused sign-on (status code other than 0): the
// server's message when it gave one, else the text for the code.
void GetOFXSignonErrorText(const LOFXConnection& connection, char out[kShortTextSize]);

// What keeps a download from being asked for, found before anything is
// sent; the window asks the user to set up the missing value.
enum LOFXSetupResult : int {
  kOFXSetupReady = 0,
  kOFXSetupNoAccount,        // the account is deleted or missing
  kOFXSetupNoInstitution,    // no live institution: "Financial institution"
  kOFXSetupNoUserId,         // "User ID"
  kOFXSetupNoAccountNumber,  // "Account Number"
  kOFXSetupNoRoutingNumber,  // "Routing Number" (cards need one too)
  kOFXSetupNoPassword,       // none stored and none typed: ask for it
  // The institutions' connection data was changed outside the program (the
  // digest differs): nothing may be sent until they are restored.
  kOFXSetupInstitutionsChanged,
};

// Fills a fresh connection for the live account's statement download at
// the time now: the account's online-banking values read from their
// protected store, its institution's server, and the request for an asset
// account (bank) or any other (card) from 00:00 of LastRetrieved, or from
// two months before now when it was never retrieved, up to now. A password
// typed for this download only is used when none is stored. Nothing is
// prepared while the institutions' digest shows a change.
int PrepareOFXDownload(LDataStore* store, const char* accountKey, const char* typedPassword, time_t now,
                       LOFXConnection& out);
