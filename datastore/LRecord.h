// The record object: the in-memory form of one database row of any table
// (the class is named LTransaction for historical reasons; it serves every
// table). A table accessor (LSQLTable) loads a row into it, the caller reads
// and sets fields by column name, and the record writes itself back through
// its link to the table when it is saved, reset or destroyed while modified:
//
//   LAccountsTable accounts(store);
//   LTransaction record;
//   if (accounts.table.FindByKey(record, "7")) record.SetString("AcctName", "Cash");
//   if (!record.Save()) ...  // the write's result, inside the writer's transaction
//
// A record written by its reset or its destructor is written wherever that
// happens, possibly after the writer's transaction was rolled back, and the
// result is lost: every writer saves explicitly. A debug build reports a
// record reset or destroyed with unsaved changes (SetUnsavedRecordHandler).
//
// Some columns are stored enciphered (protected and encrypted fields): see
// the operations at the end of the class.
#pragma once

#include <cstdint>

#include "foundation/LBlowFish.h"
#include "foundation/LString.h"

class LRecordStore;

// Reports a linked record reset or destroyed with unsaved changes: the
// table's name and the record's key.
using LUnsavedRecordHandler = void (*)(const char* table, const char* key);
// Debug builds (NDEBUG not defined) call the handler for every such record;
// the default handler prints the table and key on standard error and
// aborts, so that a test that leaves a record unsaved fails. Tests of the
// write-on-destruction rule put their own handler in place. Returns the
// handler replaced; null restores the default.
LUnsavedRecordHandler SetUnsavedRecordHandler(LUnsavedRecordHandler handler);

// Field names are cut at this many characters.
constexpr size_t kMaxFieldNameLength = 63;

// One named field of a record: a text, or bytes for a blob column.
struct LRecordField {
  LRecordField* pNext = nullptr;
  char szName[kMaxFieldNameLength + 1] = {};
  bool bBlob = false;
  LString strValue;  // empty for a blob field
  struct {
    char* pData = nullptr;
    size_t nLength = 0;
  } blob;
  bool bChanged = false;  // set since the row was loaded or last written
  bool bNull = false;     // stands for SQL NULL: read as missing, never written

  LRecordField() = default;
  ~LRecordField() { delete[] blob.pData; }
  LRecordField(const LRecordField&) = delete;
  LRecordField& operator=(const LRecordField&) = delete;
};

class LTransaction {
 public:
  LRecordStore* pStore = nullptr;         // link to the table; owned
  char szKey[kShortTextSize] = {};        // the record's key
  char szStoredKey[kShortTextSize] = {};  // key of the stored row; empty: not stored yet
  LList<LRecordField> lstFields;
  bool bModified = false;
  LBlowFish cipher;  // keyed with the built-in record key

  LTransaction();
  // Writes the record when it is linked and modified (the result is lost;
  // call Save to see it; a debug build reports it), then drops the link and
  // the fields.
  ~LTransaction();
  LTransaction(const LTransaction&) = delete;
  LTransaction& operator=(const LTransaction&) = delete;

  // ---- Life cycle ----

  // Writes a modified linked record (a debug build reports it), drops the
  // link, empties keys and fields.
  void Reset();
  // Writes the record when it is modified and linked and returns the write's
  // result; true when there was nothing to write. The modified flag is
  // cleared either way.
  bool Save();
  // Takes the other's keys, fields and modified flag, leaving it empty; this
  // record keeps its own link. Taking from a blank record empties a record in
  // place.
  void TakeFrom(LTransaction& other);
  void FreeFields();
  // Forgets the unsaved changes: the record will not write itself. For a
  // writer that gives up (its transaction rolls back).
  void DiscardChanges() { bModified = false; }

  // ---- Fields ----

  // The field of that name (names longer than 63 characters are cut), or
  // null.
  LRecordField* FindField(const char* name);
  // Sets a text field; a new field goes to the end of the list. Returns 1
  // when something changed (the record is then modified), 0 when the field
  // already held the text or is a blob.
  int SetString(const char* name, const char* text);
  int SetInt(const char* name, int value);        // "%d"
  int SetInt64(const char* name, int64_t value);  // "%lld"
  // A new non-empty key that differs marks the record modified.
  void SetKey(const char* key);

  // The text of a field; the default for a missing or null field, the empty
  // text for a blob. Cut at 259 characters.
  void GetString(const char* name, const char* defaultText, char out[kShortTextSize]);
  void GetLongString(const char* name, const char* defaultText, LString& out);
  // Numbers: the default for a missing, null, blob or empty field.
  int GetInt(const char* name, int defaultValue);
  bool GetBool(const char* name, bool defaultValue);
  double GetDouble(const char* name, double defaultValue);
  int64_t GetInt64(const char* name, int64_t defaultValue);

  // ---- Enciphered fields ----
  //
  // The cipher text of a value is its bytes and a NUL, padded with NULs to a
  // multiple of 8 bytes, enciphered with `cipher` (Blowfish, ECB) and
  // base64-encoded without line breaks. A protected field stores "." and the
  // cipher text; an encrypted field the cipher text alone.

  void SetProtectedField(const char* name, const char* text);
  // The deciphered text of a value that starts with "."; a non-empty plain
  // value is given back as it is and stored again in protected form (the
  // record becomes modified); an empty field gives the empty text.
  void GetProtectedField(const char* name, char out[kShortTextSize]);
  // Deciphers the whole field after its first character; the empty text when
  // the field is empty or nothing could be decoded.
  void DecryptProtectedField(const char* name, LString& out);
  // The field's text as GetProtectedField gives it, without storing a plain
  // value in protected form.
  void ReadProtectedText(const char* name, LString& out);
  void SetEncryptedField(const char* name, const char* text);
  void GetEncryptedField(const char* name, LString& out);
  // The text as a protected text column stores it: "." and the cipher text,
  // the empty text for an empty text.
  void MakeProtectedText(const char* text, LString& out);

  // Setters of the protected text columns: a non-empty text is stored
  // protected, the empty text as the empty text.
  void SetAcctDescriptionField(const char* text) { SetProtectedText("AcctDescription", text); }
  void SetAcctNotesField(const char* text) { SetProtectedText("AcctNotes", text); }
  void SetAcctNumberField(const char* text) { SetProtectedText("AcctNumber", text); }
  void SetAcctUserIDField(const char* text) { SetProtectedText("AcctUserID", text); }
  void SetFinancialInstitutionField(const char* text) { SetProtectedText("FinancialInstitution", text); }
  void SetRoutingNumberField(const char* text) { SetProtectedText("RoutingNumber", text); }
  void SetDescriptionField(const char* text) { SetProtectedText("Description", text); }
  void SetFINameField(const char* text) { SetProtectedText("FIName", text); }
  void SetFIIdField(const char* text) { SetProtectedText("FIId", text); }
  void SetFIOrgField(const char* text) { SetProtectedText("FIOrg", text); }
  void SetFIUrlField(const char* text) { SetProtectedText("FIUrl", text); }

 private:
  void SetProtectedText(const char* name, const char* text);
  // The cipher text of a value (see above) into out.
  void EncipherText(const char* text, LString& out);
  // Deciphers base64 cipher text; the empty text when nothing decodes.
  void DecipherText(const char* base64, LString& out);
  // Deciphers a field's text after its marker; the empty text for an empty
  // field.
  void DecipherField(const char* name, size_t markerLength, LString& out);
};
