// How long a player waits for the first picture: from the start of the process until the
// splash's picture can be read back from the screen, for the game and for a bare Qt window of
// the same size showing the same picture, started in turns in one run on one display.
// Usage: first_picture_bench <schetovik> <bare_window> <splash.bmp> [runs=11]
// Needs DISPLAY (bench/first_picture.sh starts a private Xvfb). Prints every run, the medians
// and their ratio.
#include <QImage>

#include <xcb/xcb.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPatch = 8;  // side of the square read back at the centre of the screen

struct Screen {
  xcb_connection_t* connection;
  xcb_window_t root;
  int width, height;
};

// The patch at the centre of the screen as 0xRRGGBB values, row by row.
std::vector<std::uint32_t> ScreenPatch(const Screen& screen) {
  const int left = screen.width / 2 - kPatch / 2, top = screen.height / 2 - kPatch / 2;
  xcb_get_image_reply_t* reply =
      xcb_get_image_reply(screen.connection,
                          xcb_get_image(screen.connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen.root,
                                        static_cast<std::int16_t>(left),
                                        static_cast<std::int16_t>(top), kPatch, kPatch, ~0u),
                          nullptr);
  std::vector<std::uint32_t> patch;
  if (reply == nullptr) return patch;
  const auto* data = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(reply));
  for (int i = 0; i < kPatch * kPatch; ++i) patch.push_back(data[i] & 0xFFFFFF);
  std::free(reply);
  return patch;
}

// The same patch as the picture shows it once its window is centred on the screen.
std::vector<std::uint32_t> PicturePatch(const QImage& picture, const Screen& screen) {
  const int windowLeft = (screen.width - picture.width()) / 2;
  const int windowTop = (screen.height - picture.height()) / 2;
  const int left = screen.width / 2 - kPatch / 2 - windowLeft;
  const int top = screen.height / 2 - kPatch / 2 - windowTop;
  std::vector<std::uint32_t> patch;
  for (int y = 0; y < kPatch; ++y) {
    for (int x = 0; x < kPatch; ++x) patch.push_back(picture.pixel(left + x, top + y) & 0xFFFFFF);
  }
  return patch;
}

// Milliseconds from the start of program until the patch shows; -1 after 10 s.
double TimeToPicture(const Screen& screen, const std::vector<std::string>& program,
                     const std::vector<std::uint32_t>& expected) {
  const Clock::time_point start = Clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    std::vector<char*> argv;
    for (const std::string& arg : program) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  double ms = -1;
  while (Clock::now() - start < std::chrono::seconds(10)) {
    if (ScreenPatch(screen) == expected) {
      ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      break;
    }
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  // Wait until the window is gone again, so that the next start begins on an empty screen.
  while (ScreenPatch(screen) == expected) ::usleep(1000);
  return ms;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s <schetovik> <bare_window> <splash.bmp> [runs]\n", argv[0]);
    return 2;
  }
  const int runs = argc > 4 ? std::atoi(argv[4]) : 11;
  const QImage picture(QString::fromLocal8Bit(argv[3]));
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
  if (picture.isNull() || xcb_connection_has_error(connection)) {
    std::fprintf(stderr, "no picture or no display\n");
    return 2;
  }
  const xcb_screen_t* root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  const Screen screen{connection, root->root, root->width_in_pixels, root->height_in_pixels};
  const std::vector<std::uint32_t> expected = PicturePatch(picture, screen);

  const std::vector<std::string> game = {argv[1]};
  const std::vector<std::string> bare = {argv[2], argv[3]};
  std::vector<double> gameMs, bareMs;
  for (int run = 0; run < runs; ++run) {
    const double b = TimeToPicture(screen, bare, expected);
    const double g = TimeToPicture(screen, game, expected);
    if (b < 0 || g < 0) {
      std::fprintf(stderr, "run %d: the picture never showed\n", run + 1);
      return 1;
    }
    bareMs.push_back(b);
    gameMs.push_back(g);
    std::printf("run %2d: game %7.1f ms, bare window %7.1f ms\n", run + 1, g, b);
  }
  const double gameMedian = Median(gameMs), bareMedian = Median(bareMs);
  std::printf("median of %d: game %.1f ms, bare window %.1f ms, ratio %.2f\n", runs, gameMedian,
              bareMedian, gameMedian / bareMedian);
  xcb_disconnect(connection);
  return 0;
}
