// Two small delegates that connect desktop services to the toolkit's waiting
// model: LSpeechSynthesizerDelegate tells a waiting thread (through a signal
// object) that speaking finished; LCocoaColorPickerDelegate lets the toolkit
// run the colour dialog modally and read the chosen colour.
// LCocoaSpeechSynthesizer speaks a text with the system's speech engine and
// reports each finished utterance to its delegate.
#pragma once
#include <QColor>
#include <QObject>
#include <QPointer>
#include <memory>

class LSignalObject;
class QColorDialog;
class QTextToSpeech;

class LSpeechSynthesizerDelegate : public QObject {
 public:
  explicit LSpeechSynthesizerDelegate(LSignalObject* signalObject);
  // Speaking ended (normally or not): the signal object is signalled.
  void speechSynthesizerDidFinishSpeaking(bool finishedSpeaking);

 private:
  LSignalObject* pSignalObject;  // the event to signal (not owned); null when none
};

class LCocoaSpeechSynthesizer : public QObject {
 public:
  LCocoaSpeechSynthesizer();
  ~LCocoaSpeechSynthesizer() override;

  // The delegate is told when each utterance ends; not owned.
  void setDelegate(LSpeechSynthesizerDelegate* delegate) { pDelegate = delegate; }
  // Starts speaking the UTF-8 text; false (and nothing spoken, the delegate
  // not called) when the machine has no working speech engine or the text
  // is empty.
  bool startSpeaking(const char* text);
  bool isSpeaking() const { return bSpeaking; }
  // True when the system has a speech engine at all.
  static bool hasSpeechEngine();

 private:
  void stateChanged(int state);

  std::unique_ptr<QTextToSpeech> pEngine;  // made at the first utterance
  QPointer<LSpeechSynthesizerDelegate> pDelegate;
  bool bSpeaking = false;
};

class LCocoaColorPickerDelegate : public QObject {
 public:
  // Watches the dialog: closing it (its close box or its OK button) keeps
  // its colour and ends its modal run.
  explicit LCocoaColorPickerDelegate(QColorDialog* panel);

  // The dialog is being closed: keeps its current colour and stops its modal
  // run; true (the dialog closes).
  bool windowShouldClose();
  bool isClosed() const { return bIsClosed; }
  // Invalid until the dialog was closed through the delegate.
  QColor getChosenColor() const { return chosenColor; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool bIsClosed = false;
  QPointer<QColorDialog> panel;  // the colour dialog (not owned)
  QColor chosenColor;            // invalid until chosen
};
