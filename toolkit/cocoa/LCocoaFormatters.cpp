// The formatters of single-line text controls (see LCocoaFormatters.h).
#include "toolkit/cocoa/LCocoaFormatters.h"

const char* const kNumberOnlyMessage = "You can only type a number here.";

namespace {

bool IsBlank(QChar c) { return c.isSpace(); }

// A whole number as a scanner reads it: blanks skipped before and after, an
// optional sign, at least one digit, nothing else.
bool ScansAsInt(const QString& text) {
  int i = 0, n = static_cast<int>(text.size());
  while (i < n && IsBlank(text[i])) ++i;
  if (i < n && (text[i] == u'-' || text[i] == u'+')) ++i;
  int digits = 0;
  while (i < n && text[i] >= u'0' && text[i] <= u'9') ++i, ++digits;
  while (i < n && IsBlank(text[i])) ++i;
  return digits > 0 && i == n;
}

// Digits only, nothing skipped.
bool ScansAsUnsigned(const QString& text) {
  if (text.isEmpty()) return false;
  for (QChar c : text)
    if (c < u'0' || c > u'9') return false;
  return true;
}

}  // namespace

QString LFormatter::stringForObjectValue(const QVariant& value) const {
  if (!value.isValid() || value.isNull()) return QString();
  return value.toString();
}

bool LFormatter::getObjectValue(QVariant* value, const QString& text, QString*) const {
  if (value) *value = text.isNull() ? QString("") : text;
  return true;
}

QValidator::State LFormatter::validate(QString& input, int& position) const {
  nProposedPosition = position;
  QString error;
  // The check may remember what it accepted; validate is const only for Qt.
  bool valid = const_cast<LFormatter*>(this)->isPartialStringValid(input, &error);
  sLastError = valid ? QString() : error;
  return valid ? Acceptable : Invalid;
}

bool LCocoaComboBoxNumberFormatter::isPartialStringValid(const QString* partial, const int* proposedSelectionStart,
                                                         int originalSelectionStart, QString* error) {
  if (!partial || !proposedSelectionStart || partial->isEmpty()) return true;
  if (*proposedSelectionStart == originalSelectionStart) return true;
  if (ScansAsUnsigned(*partial)) return true;
  if (error) *error = QString::fromUtf8(kNumberOnlyMessage);
  return false;
}

bool LCocoaComboBoxNumberFormatter::isPartialStringValid(const QString& partial, QString* error) {
  int proposed = proposedPosition();
  // Where the edit began: a forward delete leaves the insertion point where
  // it was and shortens the text.
  int original = partial.size() < sPrevious.size() && proposed == nPreviousPosition ? proposed : -1;
  bool valid = isPartialStringValid(&partial, &proposed, original, error);
  if (valid) {
    sPrevious = partial;
    nPreviousPosition = proposed;
  }
  return valid;
}

QString LCocoaComboBoxNumberFormatter::stringForObjectValue(const QVariant& value) const {
  if (!value.isValid() || value.isNull()) return QString("");
  return value.toString();
}

LNumberValueFormatter::LNumberValueFormatter() { setDecimalFormat(false); }

void LNumberValueFormatter::setDecimalFormat(bool decimal) { bDecimal = decimal; }

bool LNumberValueFormatter::isPartialStringValid(const QString& partial, QString* error) {
  if (partial.isEmpty()) return true;
  if (_maximumTextLength && static_cast<uint64_t>(partial.size()) > _maximumTextLength) return false;
  if (!bDecimal && partial != QLatin1String("-") && !ScansAsInt(partial)) {
    if (error) *error = QString::fromUtf8(kNumberOnlyMessage);
    return false;
  }
  nszPartialString = partial;
  return true;
}

QString LNumberValueFormatter::editingStringForObjectValue(const QVariant& value) const {
  if (!value.isValid()) return QString();
  if (nszPartialString) return *nszPartialString;
  return stringForObjectValue(value);
}

QString LNumberValueFormatter::stringForObjectValue(const QVariant& value) const {
  if (!value.isValid() || value.isNull()) return QString();
  if (bDecimal) return QString::number(value.toDouble(), 'g', 15);
  return QString::number(value.toLongLong());
}

bool LNumberValueFormatter::getObjectValue(QVariant* value, const QString& text, QString* error) const {
  bool ok = false;
  QString trimmed = text.trimmed();
  QVariant number = bDecimal ? QVariant(trimmed.toDouble(&ok)) : QVariant(trimmed.toLongLong(&ok));
  if (!ok) {
    if (error) *error = QString::fromUtf8(kNumberOnlyMessage);
    return false;
  }
  if (value) *value = number;
  return true;
}

bool LEditControlFormatter::isPartialStringValid(const QString& partial, QString*) {
  if (!pFunc) return false;
  return pFunc(pWindow, partial.toUtf8().constData());
}

QString LEditControlFormatter::stringForObjectValue(const QVariant& value) const {
  return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

bool LTextMaxLengthFormatter::isPartialStringValid(const QString& partial, QString*) {
  return uMaximumTextLength == 0 || static_cast<uint64_t>(partial.size()) <= uMaximumTextLength;
}

QString LTextMaxLengthFormatter::stringForObjectValue(const QVariant& value) const {
  if (!value.isValid() || value.isNull()) return QString("");
  if (value.canConvert<QString>()) return value.toString();
  return QString("");
}

QValidator::State LUtf8LengthValidator::validate(QString& input, int&) const {
  return input.toUtf8().size() <= nMaximumBytes ? Acceptable : Invalid;
}
