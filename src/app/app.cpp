#include "app/app.h"

#include "app/main_loop.h"
#include "app/startup.h"
#include "base/admin_passwords.h"

namespace velmorandet {

App::App(Terminal& terminal, Clock& clock, Speaker& speaker)
    : ui(terminal, clock, speaker),
      bank_search(MakeDefaultBankSearch()),
      bank(std::make_unique<Bank>()),
      session(ui, *bank) {
  admin_config_path = DefaultAdminConfigPath();
}

int RunApp(App& app) {
  const int status = StartUp(app);
  if (status != kStartUpDone) return status;
  return MainLoop(app);
}

}  // namespace velmorandet
