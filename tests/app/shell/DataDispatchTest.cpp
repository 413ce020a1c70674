// The main window's command handler reaches the data commands' windows: the
// account dialog, the accounts list and the Back Up Data dialog open from
// their command ids, and a cancelled one changes nothing.
#include "tests/app/shell/DataCommandsTest.h"

namespace pwtest {
namespace {

TEST_F(DataCommands, CommandIdsOpenTheirWindows) {
  struct Case {
    int command;
    const char* title;
  };
  const std::string before = Sql("SELECT COUNT(*) FROM Accounts;");
  for (const Case& c : {Case{2002, "Add Account"}, Case{2021, "Add Account"}, Case{2003, "Accounts"},
                        Case{2016, "Back Up Data"}}) {
    std::string title;
    EXPECT_TRUE(RunModalWith([&] { main->OnCommand(c.command, 0); return true; },
                             {When([] { return ModalWindow() != nullptr; }, [&] {
                               title = LCocoaWindowBase::currentModalWindow()->windowTitle().toStdString();
                               ModalWindow()->EndDialog(2);
                             })}))
        << c.command;
    EXPECT_EQ(title, c.title) << c.command;
  }
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM Accounts;"), before);
}

}  // namespace
}  // namespace pwtest
