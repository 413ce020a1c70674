// Formatters that restrict what the user can type into a single-line text
// control: numbers only (for text inputs and for combo boxes), a filter
// function of the window, and a maximum length. A formatter answers for the
// whole text an edit would leave; a refused edit is not made, and the
// formatter keeps the message of its last refusal for the balloon the
// control shows. Lengths are counted in UTF-16 units.
#pragma once
#include <cstdint>
#include <optional>

#include <QString>
#include <QValidator>
#include <QVariant>

#include "toolkit/LWindow.h"

// The message of a refused edit in a numbers-only control.
extern const char* const kNumberOnlyMessage;  // "You can only type a number here."

// What every formatter shares: the check of a proposed text, the text of a
// value and the value of a text.
class LFormatter : public QValidator {
 public:
  // True when the proposed text may stand; a refusal may set a message.
  virtual bool isPartialStringValid(const QString& partial, QString* error) = 0;
  // The text shown for a value.
  virtual QString stringForObjectValue(const QVariant& value) const;
  // The value of a text: the text itself (an empty text for a null one).
  virtual bool getObjectValue(QVariant* value, const QString& text, QString* error) const;

  // The message of the last refusal (empty when it gave none); cleared by
  // the next accepted text.
  const QString& lastError() const { return sLastError; }

  State validate(QString& input, int& position) const override;

 protected:
  // The cursor position after the edit being checked.
  int proposedPosition() const { return nProposedPosition; }

 private:
  mutable QString sLastError;
  mutable int nProposedPosition = 0;
};

// Numbers in a combo box: unsigned whole numbers; an edit that leaves the
// insertion point where it was (a forward delete) is always accepted.
class LCocoaComboBoxNumberFormatter : public LFormatter {
 public:
  // The selection start before the edit, and where the edit leaves it; an
  // unknown proposed start (null) accepts the edit.
  static bool isPartialStringValid(const QString* partial, const int* proposedSelectionStart,
                                   int originalSelectionStart, QString* error);
  bool isPartialStringValid(const QString& partial, QString* error) override;
  QString stringForObjectValue(const QVariant& value) const override;

 private:
  // The last accepted text and insertion point, to tell where an edit began.
  QString sPrevious;
  int nPreviousPosition = 0;
};

// Numbers in a text input: whole numbers (no style) or decimals (checked no
// further), with an optional maximum length. While the field is edited it
// shows what the user typed, not a reformatted number.
class LNumberValueFormatter : public LFormatter {
 public:
  LNumberValueFormatter();

  // NO: whole numbers; YES: the decimal style, fractions allowed.
  void setDecimalFormat(bool decimal);
  bool isDecimalFormat() const { return bDecimal; }
  bool isPartialStringValid(const QString& partial, QString* error) override;
  // The remembered text while one is kept, else the number's text.
  QString editingStringForObjectValue(const QVariant& value) const;
  QString stringForObjectValue(const QVariant& value) const override;
  bool getObjectValue(QVariant* value, const QString& text, QString* error) const override;
  // Forgets the text kept while editing (editing ended or the program set
  // the value).
  void clearPartialString() { nszPartialString.reset(); }

  int minimumValue() const { return nMinimumValue; }
  void setMinimumValue(int value) { nMinimumValue = value; }
  uint64_t maximumTextLength() const { return _maximumTextLength; }
  void setMaximumTextLength(uint64_t length) { _maximumTextLength = length; }

 private:
  std::optional<QString> nszPartialString;  // the last text accepted while editing
  int nMinimumValue = 0;                    // kept, not checked
  uint64_t _maximumTextLength = 0;          // 0: no limit
  bool bDecimal = false;
};

// A filter function of the window decides; without one every edit is refused.
class LEditControlFormatter : public LFormatter {
 public:
  bool isPartialStringValid(const QString& partial, QString* error) override;
  QString stringForObjectValue(const QVariant& value) const override;

  LEditFilterFunction filterFunction() const { return pFunc; }
  void setFilterFunction(LEditFilterFunction function) { pFunc = function; }
  LWindow* llibWindow() const { return pWindow; }
  void setLlibWindow(LWindow* window) { pWindow = window; }

 private:
  LEditFilterFunction pFunc = nullptr;
  LWindow* pWindow = nullptr;  // passed to the filter; not owned
};

// A text no longer than the maximum (0: no limit); a longer one is refused
// without a message.
class LTextMaxLengthFormatter : public LFormatter {
 public:
  bool isPartialStringValid(const QString& partial, QString* error) override;
  QString stringForObjectValue(const QVariant& value) const override;

  uint64_t maximumTextLength() const { return uMaximumTextLength; }
  void setMaximumTextLength(uint64_t length) { uMaximumTextLength = length; }

 private:
  uint64_t uMaximumTextLength = 0;
};

// Refuses typing that would make the text longer, in UTF-8 bytes, than the
// maximum: a combo box or list cell whose text the window reads into a
// 260-byte buffer takes at most the 259 bytes the buffer keeps, so that
// nothing typed is cut off without a word when the window reads it.
class LUtf8LengthValidator : public QValidator {
 public:
  LUtf8LengthValidator(int maximumBytes, QObject* parent) : QValidator(parent), nMaximumBytes(maximumBytes) {}
  State validate(QString& input, int& position) const override;

 private:
  int nMaximumBytes;  // the longest UTF-8 form accepted, in bytes
};
