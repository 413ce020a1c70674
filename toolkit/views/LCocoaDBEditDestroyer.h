// The native companion of an LDBEdit: it holds the control and deletes it
// (through its virtual destructor) when it is destroyed itself, so the
// control lives exactly as long as the native object that carries it.
#pragma once
#include <QObject>

class LDBEdit;

class LDBEditDestroyer : public QObject {
 public:
  explicit LDBEditDestroyer(QObject* parent = nullptr) : QObject(parent) {}
  // Deletes the held control.
  ~LDBEditDestroyer() override;
  LDBEditDestroyer(const LDBEditDestroyer&) = delete;
  LDBEditDestroyer& operator=(const LDBEditDestroyer&) = delete;

  LDBEdit* dbEdit() const { return pDBEdit; }
  // Takes the control over; one held before is deleted.
  void setDbEdit(LDBEdit* edit);

 private:
  LDBEdit* pDBEdit = nullptr;  // owned
};
