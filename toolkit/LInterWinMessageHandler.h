// The part through which other windows send a window their messages: a
// window that takes such messages has it as a base and answers them here.
#pragma once
#include <cstdint>

class LInterWinMessageHandler {
 public:
  virtual ~LInterWinMessageHandler() = default;
  // A message from another window; the answer goes back to the sender.
  virtual int64_t OnInterWinMessage(int message, int64_t data) {
    (void)message;
    (void)data;
    return 0;
  }
};
