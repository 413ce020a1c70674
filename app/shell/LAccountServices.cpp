// The online-banking services of the account windows (LAccountServices.h).
#include "app/shell/LAccountServices.h"

LAccountServices& GetAccountServices() {
  static LAccountServices services;
  return services;
}
