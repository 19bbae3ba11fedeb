// The help window's caption and its text of rules and contacts, built from the program title
// and the caption of the game window's answer-check button.
#pragma once

#include <string>

// The contact block of the help text (Windows-1251).
struct HelpContacts {
  std::string rightsLine;  // the line under "Авторские права:"
  std::string email1, email2;
  std::string site;
};

// Our own contacts: AuthorRightsLine, AuthorEmail1, AuthorEmail2 and AuthorSite.
const HelpContacts& AuthorContacts();

// "Справка по программе \"<title>\"".
std::string HelpCaption(const std::string& title);

// The 17 lines of the help text, each but the last ended by a single CR. The title, the
// caption and the contacts are put in as they stand: a "%" or a quote in them shows unchanged.
std::string HelpText(const std::string& title, const std::string& checkButtonCaption,
                     const HelpContacts& contacts = AuthorContacts());
