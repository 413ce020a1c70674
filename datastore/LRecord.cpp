// The record object (LRecord.h): fields, the write-back through its table,
// the report of records dropped with unsaved changes, and enciphered fields.
#include "datastore/LRecord.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "datastore/LSQLTable.h"
#include "foundation/LCodecs.h"
#include "foundation/LContainers.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"

namespace {

// The field name as stored: cut at 63 characters.
void CopyFieldName(char out[kMaxFieldNameLength + 1], const char* name) {
  // Cutting is done here for storing and for lookup alike, so both sides of a name comparison have
  // the same length limit.
  CopyStringBounded(out, name, kMaxFieldNameLength + 1);
}

}  // namespace

namespace {

// The cipher keyed with the built-in record key, made once: the key
// schedule costs more than reading a row, and every record carries a copy.
const LBlowFish& RecordKeyCipher() {
  // A function-local static is initialised once even when several threads create their first
  // record together. Later calls only return the reference.
  static const LBlowFish keyed = [] {
    LBlowFish cipher;
    cipher.SetKey(GetBuiltInRecordKey());
    return cipher;
  }();
  return keyed;
}

}  // namespace

namespace {

// Never returns, so with this handler in place the record's late write does not happen.
void AbortOnUnsavedRecord(const char* table, const char* key) {
  std::fprintf(stderr, "record %s %s was left with unsaved changes: its writer must call Save\n", table, key);
#if defined(__SANITIZE_ADDRESS__)
  __sanitizer_print_stack_trace();  // where the record was dropped
#endif
  std::abort();
}

// Atomic because records may be dropped on one thread while another replaces the handler.
std::atomic<LUnsavedRecordHandler> g_unsavedRecordHandler{AbortOnUnsavedRecord};

// The write of a record that was not saved by its writer.
void WriteUnsaved(LRecordStore* store, LTransaction& record) {
#ifndef NDEBUG
  // A store without a table or a table name is reported with an empty name, so the handler gets no
  // null for it.
  const char* table = store->pTable && store->pTable->szTable ? store->pTable->szTable : "";
  // Runs before the write, which goes ahead only if the handler returns. With NDEBUG defined the
  // write is made without a report.
  g_unsavedRecordHandler.load()(table, record.szKey);
#endif
  store->Write(record);
}

}  // namespace

LUnsavedRecordHandler SetUnsavedRecordHandler(LUnsavedRecordHandler handler) {
  // Null is replaced before the exchange, so the stored pointer is never null and WriteUnsaved can
  // call it unchecked.
  return g_unsavedRecordHandler.exchange(handler ? handler : AbortOnUnsavedRecord);
}

LTransaction::LTransaction() : cipher(RecordKeyCipher()) {}

LTransaction::~LTransaction() {
  // The write comes first because it needs the link, the keys and the fields, all of which are
  // dropped below.
  if (pStore && bModified) WriteUnsaved(pStore, *this);
  delete pStore;
  pStore = nullptr;
  FreeFields();
}

void LTransaction::Reset() {
  if (pStore) {
    if (bModified) WriteUnsaved(pStore, *this);
    delete pStore;
    pStore = nullptr;
  }
  szKey[0] = '\0';
  szStoredKey[0] = '\0';
  FreeFields();
  bModified = false;
}

bool LTransaction::Save() {
  // A modified record without a link also returns true here, and its modified flag stays set.
  if (!bModified || !pStore) return true;
  const bool written = pStore->Write(*this);
  // Cleared even after a failed write, so that the destructor or Reset does not try the same write
  // again later.
  bModified = false;
  return written;
}

// Changes this record had not saved are dropped without a write or a report. The other must be a
// different record, since its keys are blanked and its list is detached.
void LTransaction::TakeFrom(LTransaction& other) {
  std::memcpy(szKey, other.szKey, sizeof szKey);
  std::memcpy(szStoredKey, other.szStoredKey, sizeof szStoredKey);
  other.szKey[0] = '\0';
  other.szStoredKey[0] = '\0';
  // This record's own fields must go before the head pointer is overwritten, or nothing would lead
  // to them any more.
  FreeFields();
  lstFields.pHead = other.lstFields.pHead;
  // Detaching the other's list leaves each field with one owner.
  other.lstFields.pHead = nullptr;
  bModified = other.bModified;
  other.bModified = false;
}

void LTransaction::FreeFields() { lstFields.RemoveAll(); }

LRecordField* LTransaction::FindField(const char* name) {
  char wanted[kMaxFieldNameLength + 1];
  // The wanted name is cut as stored names are, so a longer name still finds its field. Two names
  // that agree in their first 63 characters mean the same field; case matters.
  CopyFieldName(wanted, name);
  for (LRecordField* f = lstFields.pHead; f; f = f->pNext)
    if (std::strcmp(f->szName, wanted) == 0) return f;
  return nullptr;
}

int LTransaction::SetString(const char* name, const char* text) {
  if (!text) text = "";
  LRecordField* field = FindField(name);
  if (field) {
    if (field->bBlob) return 0;
    // A field that is null is set even when the new text is empty: null to "" counts as a change,
    // "" to "" does not.
    if (!field->bNull && std::strcmp(field->strValue.c_str(), text) == 0) return 0;
    field->strValue.Assign(text);
  } else {
    field = new LRecordField;
    CopyFieldName(field->szName, name);
    field->strValue.Assign(text);
    lstFields.AddTail(field);
  }
  field->bChanged = true;
  field->bNull = false;
  bModified = true;
  return 1;
}

int LTransaction::SetInt(const char* name, int value) {
  char text[kShortTextSize];
  // Numbers are compared as text in SetString: setting 7 over "7" changes nothing, over "07" it
  // marks the record modified.
  SNPrintf(text, sizeof text, "%d", value);
  return SetString(name, text);
}

int LTransaction::SetInt64(const char* name, int64_t value) {
  char text[kShortTextSize];
  SNPrintf(text, sizeof text, "%lld", static_cast<long long>(value));
  return SetString(name, text);
}

void LTransaction::SetKey(const char* key) {
  // A null or empty key is ignored, so this cannot clear a key. szStoredKey is left alone and
  // still names the stored row after a change of key.
  if (!key || !*key || std::strcmp(key, szKey) == 0) return;
  CopyStringBounded(szKey, key, sizeof szKey);
  bModified = true;
}

void LTransaction::GetString(const char* name, const char* defaultText, char out[kShortTextSize]) {
  LRecordField* field = FindField(name);
  const char* text = defaultText;
  if (field && field->bBlob) {
    text = "";
  } else if (field && !field->bNull) {
    text = field->strValue.c_str();
  }
  CopyStringBounded(out, text, kShortTextSize);
}

void LTransaction::GetLongString(const char* name, const char* defaultText, LString& out) {
  LRecordField* field = FindField(name);
  if (field && field->bBlob) {
    out.Assign("");
  } else if (field && !field->bNull) {
    out.AssignString(field->strValue);
  } else {
    out.Assign(defaultText);
  }
}

int LTransaction::GetInt(const char* name, int defaultValue) {
  LRecordField* field = FindField(name);
  // Text that does not start with a number gives 0, not the default; "12abc" gives 12.
  if (!field || field->bBlob || field->bNull || field->strValue.IsEmpty()) return defaultValue;
  return static_cast<int>(std::strtol(field->strValue.c_str(), nullptr, 10));
}

// Goes by the number, so "1" and "-1" are true, while a text such as "true" reads as 0 and is
// false.
bool LTransaction::GetBool(const char* name, bool defaultValue) { return GetInt(name, defaultValue ? 1 : 0) != 0; }

double LTransaction::GetDouble(const char* name, double defaultValue) {
  char text[kShortTextSize];
  // With "" as the default, a missing, null, blob or empty field all come back as an empty text,
  // and one test below covers them.
  GetString(name, "", text);
  return text[0] ? ParseDecimalText(text) : defaultValue;
}

int64_t LTransaction::GetInt64(const char* name, int64_t defaultValue) {
  char text[kShortTextSize];
  GetString(name, "", text);
  return text[0] ? ParseInt64(text) : defaultValue;
}

// ---- Enciphered fields ----

void LTransaction::EncipherText(const char* text, LString& out) {
  const size_t length = StringLength(text);
  // Rounds up with room for at least one NUL: 0 to 7 bytes take one block of 8, and 8 bytes take
  // 16.
  const size_t blockLength = (length + 8) & ~static_cast<size_t>(7);
  LDataBuffer block;
  if (!block.Allocate(blockLength)) {
    out.Assign("");
    return;
  }
  // The zeros are both the padding and the closing NUL, which DecipherText relies on to find the
  // end of the text.
  std::memset(block.pData, 0, blockLength);
  if (length) std::memcpy(block.pData, text, length);
  cipher.Encrypt(block.pData, blockLength);
  Base64EncodeToString(block.pData, blockLength, out, kBase64NoLineBreaks);
}

void LTransaction::DecipherText(const char* base64, LString& out) {
  LDataBuffer bytes;
  const uint64_t n = Base64Decode(base64, StringLength(base64), bytes);
  if (n == 0) {
    out.Assign("");
    return;
  }
  // Only whole blocks are deciphered: of 13 decoded bytes, the first 8.
  cipher.Decrypt(bytes.pData, n & ~static_cast<uint64_t>(7));
  // Ends the text inside the buffer even when the input was damaged or enciphered with another
  // key. For a value made by EncipherText this byte is already NUL.
  bytes.pData[n - 1] = 0;
  out.Assign(reinterpret_cast<const char*>(bytes.pData));
}

// An empty text is enciphered too, as one block of padding, unlike in SetProtectedText. The same
// text gives the same cipher text, so setting it again leaves the record unmodified.
void LTransaction::SetProtectedField(const char* name, const char* text) {
  LString cipherText;
  EncipherText(text, cipherText);
  cipherText.Prepend(".");
  SetString(name, cipherText.c_str());
}

void LTransaction::SetProtectedText(const char* name, const char* text) {
  if (text && *text) {
    SetProtectedField(name, text);
  } else {
    SetString(name, "");
  }
}

void LTransaction::MakeProtectedText(const char* text, LString& out) {
  if (!text || !*text) {
    out.Assign("");
    return;
  }
  EncipherText(text, out);
  out.Prepend(".");
}

void LTransaction::DecipherField(const char* name, size_t markerLength, LString& out) {
  LString stored;
  GetLongString(name, "", stored);
  // Checked before the marker is skipped, since stepping over it in an empty text would pass the
  // closing NUL.
  if (stored.IsEmpty()) {
    out.Assign("");
    return;
  }
  DecipherText(stored.c_str() + markerLength, out);
}

void LTransaction::DecryptProtectedField(const char* name, LString& out) { DecipherField(name, 1, out); }

void LTransaction::ReadProtectedText(const char* name, LString& out) {
  GetLongString(name, "", out);
  // DecipherField reads the field again into a string of its own, so out can be both the text
  // tested here and the result.
  if (out.c_str()[0] == '.') DecryptProtectedField(name, out);
}

void LTransaction::GetProtectedField(const char* name, char out[kShortTextSize]) {
  LString text;
  ReadProtectedText(name, text);
  LRecordField* field = FindField(name);
  // Looks at the stored text, not the deciphered one, which may itself start with a dot.
  const bool plain = field && !field->bBlob && !field->bNull && !text.IsEmpty() && field->strValue.c_str()[0] != '.';
  CopyStringBounded(out, text.c_str(), kShortTextSize);
  // Stores the whole text again, not the copy in out, which may have been cut. The new value
  // reaches the table only when the record is written.
  if (plain) SetProtectedField(name, text.c_str());
}

void LTransaction::SetEncryptedField(const char* name, const char* text) {
  LString cipherText;
  EncipherText(text, cipherText);
  SetString(name, cipherText.c_str());
}

// No marker is skipped, so a field written by SetProtectedField must not be read through here.
void LTransaction::GetEncryptedField(const char* name, LString& out) { DecipherField(name, 0, out); }
