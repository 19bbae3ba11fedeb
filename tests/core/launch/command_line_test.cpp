#include "core/launch/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::optional<std::string> ReplyTo(std::vector<std::string> words) {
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
  EXPECT_EQ(*reply, "schetovik " SCHETOVIK_VERSION "\n");
}

TEST(CommandLine, HelpIsTwoLinesNamingBothOptions) {
  const auto reply = ReplyTo({"--help"});
  ASSERT_TRUE(reply);
  EXPECT_EQ(LineCount(*reply), 2);
  EXPECT_EQ(reply->back(), '\n');
  EXPECT_NE(reply->find("--help"), std::string::npos);
  EXPECT_NE(reply->find("--version"), std::string::npos);
}

TEST(CommandLine, TheFirstOfTheTwoQuestionsIsAnsweredAndEverythingElseIgnored) {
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
  };
  for (const auto& c : cases) {
    const auto reply = ReplyTo(c.words);
    if (c.startsWith == nullptr) {
      EXPECT_FALSE(reply) << (c.words.empty() ? "" : c.words.front());
    } else {
      ASSERT_TRUE(reply);
      EXPECT_EQ(reply->rfind(c.startsWith, 0), 0u) << *reply;
    }
  }
}

}  // namespace
