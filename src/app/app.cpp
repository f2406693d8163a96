#include "app/app.h"

#include "app/admin_passwords.h"
#include "app/main_loop.h"
#include "app/startup.h"

namespace velmorandet {

App::App(Terminal& terminal, Clock& clock, Speaker& speaker)
    : ui(terminal, clock, speaker), session(ui, bank) {
  bank.search = MakeDefaultBankSearch();
  admin_config_path = DefaultAdminConfigPath();
}

int RunApp(App& app) {
  const int status = StartUp(app);
  if (status != kStartUpDone) return status;
  return MainLoop(app);
}

}  // namespace velmorandet
