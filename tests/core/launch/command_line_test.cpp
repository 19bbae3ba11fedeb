/*
 * Feeds lists of arguments, without the program's name, to the two functions that read the command
 * line. ReadCommandLine() tells what is asked for and with which file, while CommandLineReply()
 * gives the text to print for help or version and nothing when the request is to play or to show
 * results. In both, the first known option decides and unknown words before it are passed over.
 */
#include "core/launch/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::optional<std::string> ReplyTo(std::vector<std::string> words) {
  // The pointers lead into words, which is taken by value so that its characters are writable and
  // last until the call returns.
  std::vector<char*> arguments;
  for (auto& word : words) arguments.push_back(word.data());
  return CommandLineReply(arguments);
}

int LineCount(const std::string& text) {
  int lines = 0;
  for (const char c : text) lines += c == '\n';
  return lines;
}

TEST(CommandLine, VersionIsOneLineWithTheProgramAndItsVersion) {
  const auto reply = ReplyTo({"--version"});
  ASSERT_TRUE(reply);
  // SCHETOVIK_VERSION is a macro for a string literal, which joins with its neighbours at compile
  // time.
  EXPECT_EQ(*reply, "schetovik " SCHETOVIK_VERSION "\n");
}

TEST(CommandLine, HelpIsTwoLinesNamingEveryOption) {
  const auto reply = ReplyTo({"--help"});
  ASSERT_TRUE(reply);
  EXPECT_EQ(LineCount(*reply), 2);
  EXPECT_EQ(reply->back(), '\n');
  EXPECT_NE(reply->find("--help"), std::string::npos);
  EXPECT_NE(reply->find("--version"), std::string::npos);
  EXPECT_NE(reply->find("--results [FILE]"), std::string::npos);
}

TEST(CommandLine, TheFirstOfTheTwoQuestionsIsAnsweredAndEverythingElseIgnored) {
  // Options count only when spelled whole and in the same case, so "--version=" and "--Help" start
  // the game. A "--results" in front settles the request, and a question after it gets no reply.
  const struct {
    std::vector<std::string> words;
    const char* startsWith;  // nullptr: no reply, the game starts
  } cases[] = {
      {{}, nullptr},
      {{"-x", "file.txt", "--verbose"}, nullptr},
      {{"-version", "-h", "--Help", "version"}, nullptr},
      {{"--version="}, nullptr},
      {{"extra", "--version"}, "schetovik "},
      {{"--help", "--version"}, "Usage:"},
      {{"--version", "--help"}, "schetovik "},
      {{"--results", "--version"}, nullptr},
      {{"--results", "--help"}, nullptr},
  };
  for (const auto& c : cases) {
    const auto reply = ReplyTo(c.words);
    if (c.startsWith == nullptr) {
      EXPECT_FALSE(reply) << (c.words.empty() ? "" : c.words.front());
    } else {
      ASSERT_TRUE(reply);
      // Searching backwards from position 0 can match only at the very start, which makes this a
      // test for a prefix.
      EXPECT_EQ(reply->rfind(c.startsWith, 0), 0u) << *reply;
    }
  }
}

struct RequestCase {
  std::vector<std::string> words;
  CommandLineRequest::Kind kind;
  const char* file;  // nullptr: none
};

TEST(CommandLine, ResultsTakeTheFollowingArgumentAsTheirFile) {
  using Kind = CommandLineRequest::Kind;
  // The word after "--results" is its file unless it is empty or begins with "-"; a file with such
  // a name is reached as "./-j".
  const RequestCase cases[] = {
      {{}, Kind::kPlay, nullptr},
      {{"--results"}, Kind::kResults, nullptr},
      {{"--results", "j.txt"}, Kind::kResults, "j.txt"},
      {{"--results", "/a b/История.txt", "more"}, Kind::kResults, "/a b/История.txt"},
      {{"-x", "--results", "./-j"}, Kind::kResults, "./-j"},
      {{"--results", "-j"}, Kind::kResults, nullptr},
      {{"--results", ""}, Kind::kResults, nullptr},
      {{"--results", "--version"}, Kind::kResults, nullptr},
      {{"--version", "--results", "j.txt"}, Kind::kVersion, nullptr},
      {{"--help", "--results"}, Kind::kHelp, nullptr},
      {{"--results=j.txt"}, Kind::kPlay, nullptr},
      {{"results", "j.txt"}, Kind::kPlay, nullptr},
  };
  for (const auto& c : cases) {
    std::vector<std::string> words = c.words;
    std::vector<char*> arguments;
    for (auto& word : words) arguments.push_back(word.data());
    const CommandLineRequest request = ReadCommandLine(arguments);
    const std::string shown = words.empty() ? "(none)" : words.front() + " ...";
    EXPECT_EQ(request.kind, c.kind) << shown;
    EXPECT_EQ(request.file.has_value(), c.file != nullptr) << shown;
    if (c.file != nullptr && request.file) {
      EXPECT_EQ(*request.file, c.file) << shown;
    }
  }
}

}  // namespace
