/*
 * Builds the help caption and body as Windows-1251 bytes by plain concatenation. Cyrillic literals
 * pass through Win1251, but the title, button caption and contacts are appended unconverted, so
 * callers must supply them already in that encoding.
 */
#include "desktop/help/help_text.h"

#include "core/base/win1251.h"

#include <initializer_list>

namespace {

std::string JoinWithCr(std::initializer_list<std::string> lines) {
  std::string text;
  bool first = true;
  for (const std::string& line : lines) {
    // A flag rather than text.empty(): an empty first line must still be followed by its CR. {"a",
    // "", "b"} gives "a\r\rb".
    if (!first) text += '\r';
    first = false;
    text += line;
  }
  return text;
}

}  // namespace

const HelpContacts& AuthorContacts() {
  // Built on the first call and kept until exit, so the returned reference stays valid.
  static const HelpContacts contacts{
      Win1251("© 2013, команда «Тихий абак»"),
      "abacus.team@example.org",
      "schetovik@example.com",
      "http://www.example.org/schetovik/",
  };
  return contacts;
}

std::string HelpCaption(const std::string& title) {
  return Win1251("Справка по программе \"") + title + "\"";
}

std::string HelpText(const std::string& title, const std::string& checkButtonCaption,
                     const HelpContacts& contacts) {
  // Each comma-separated item becomes one line, and "" a blank one; the long rule is a single
  // item, left for the display to wrap.
  return JoinWithCr({
      Win1251("Игра \"") + title + "\"",
      "",
      Win1251("Цель игры:"),
      Win1251("Сосчитать количество кубиков."),
      "",
      Win1251("Правила игры:"),
      Win1251("На игровом поле будут появляться кубики. Их нужно сосчитать. После подсчета Вам "
              "нужно записать число появившихся кубиков в поле ввода, и нажать на кнопку \"") +
          checkButtonCaption +
          Win1251("\". Выигрыш будет в том случае, если Вы точно сосчитаете количество кубиков. "
                  "Ошибка хотя бы на 1 будет составлять Вам проигрыш."),
      Win1251("Желаю удачи! Надеюсь в ходе игры калькулятор Вам не нужен!!! :)"),
      "",
      Win1251("Авторские права:"),
      contacts.rightsLine,
      "E-mail: " + contacts.email1 + ", " + contacts.email2,
      Win1251("Сайт: ") + contacts.site,
      "",
      Win1251("Свойства этой программы:"),
      Win1251("Дата создания: 02.05.2013"),
      Win1251("Дата изменения: 02.05.2013"),
  });
}
