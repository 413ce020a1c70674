// Speech over Qt's text-to-speech module and the colour picker over Qt's
// colour dialog.
#include "toolkit/cocoa/LCocoaSpeechDelegates.h"

#include <QColorDialog>
#include <QEvent>
#include <QTextToSpeech>

#include "foundation/LThread.h"
#include "toolkit/cocoa/LCocoaString.h"

// Speaks text and signals a waiting thread when it ends, and keeps the colour picked in a dialog.
// An engine state change passes through stateChanged to the delegate, which signals its object.
// For the dialog, both the close event and colorSelected lead to windowShouldClose.
LSpeechSynthesizerDelegate::LSpeechSynthesizerDelegate(LSignalObject* signalObject) : pSignalObject(signalObject) {}

void LSpeechSynthesizerDelegate::speechSynthesizerDidFinishSpeaking(bool) {
  if (pSignalObject) pSignalObject->Signal();
}

LCocoaSpeechSynthesizer::LCocoaSpeechSynthesizer() = default;

LCocoaSpeechSynthesizer::~LCocoaSpeechSynthesizer() = default;

bool LCocoaSpeechSynthesizer::hasSpeechEngine() { return !QTextToSpeech::availableEngines().isEmpty(); }

bool LCocoaSpeechSynthesizer::startSpeaking(const char* text) {
  QString words = MakeNSString(text);
  if (words.isEmpty() || !hasSpeechEngine()) return false;
  if (!pEngine) {
    pEngine = std::make_unique<QTextToSpeech>();
    connect(pEngine.get(), &QTextToSpeech::stateChanged, this,
            [this](QTextToSpeech::State state) { stateChanged(state); });
  }
  if (pEngine->state() == QTextToSpeech::Error) return false;
  pEngine->say(words);
  // bSpeaking is set only after this check, so a first utterance that fails at once returns false
  // without a call to the delegate.
  if (pEngine->state() == QTextToSpeech::Error) return false;
  bSpeaking = true;
  return true;
}

void LCocoaSpeechSynthesizer::stateChanged(int state) {
  if (!bSpeaking || state == QTextToSpeech::Speaking || state == QTextToSpeech::Paused) return;
  // Cleared before the delegate is called, so each end is reported once; only Ready counts as a
  // normal finish.
  bSpeaking = false;
  if (pDelegate) pDelegate->speechSynthesizerDidFinishSpeaking(state == QTextToSpeech::Ready);
}

LCocoaColorPickerDelegate::LCocoaColorPickerDelegate(QColorDialog* dialog) : panel(dialog) {
  if (!dialog) return;
  dialog->installEventFilter(this);
  connect(dialog, &QColorDialog::colorSelected, this, [this] {
    if (!bIsClosed) windowShouldClose();
  });
}

bool LCocoaColorPickerDelegate::windowShouldClose() {
  // Set first because accept() emits colorSelected, whose handler would otherwise enter this
  // method again.
  bIsClosed = true;
  if (panel) {
    chosenColor = panel->currentColor();
    if (panel->isVisible()) panel->accept();
  }
  return true;
}

bool LCocoaColorPickerDelegate::eventFilter(QObject* watched, QEvent* event) {
  if (watched == panel && event->type() == QEvent::Close && !bIsClosed) windowShouldClose();
  return QObject::eventFilter(watched, event);
}
