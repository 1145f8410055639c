/* The least a full-screen start and its keys can cost: what skvset links and sets up, its
 * captured bytes written back, nothing computed. SKV_FLOOR_0 holds the first frame, SKV_FLOOR_1
 * and on the update of each key in turn; the bytes come in the environment, so that the
 * program makes no system call that skvset would not make too. After the last update every key
 * is read and answered with nothing, until a signal ends the program. */
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

static void WriteAll(const char* text) {
  size_t left = strlen(text);
  while (left > 0) {
    ssize_t n = write(STDOUT_FILENO, text, left);
    if (n <= 0) {
      return;
    }
    text += n;
    left -= (size_t)n;
  }
}

int main(void) {
  setlocale(LC_ALL, "");
  int status = 0;
  /* The description alone, as skvset reads it: the terminal's modes come next. */
  if (setupterm(NULL, -1, &status) != 0) { /* curses' OK */
    return 1;
  }
  struct termios modes;
  if (tcgetattr(STDIN_FILENO, &modes) != 0) {
    return 1;
  }
  modes.c_iflag &= ~(tcflag_t)ICRNL;
  modes.c_oflag &= ~(tcflag_t)ONLCR;
  modes.c_lflag &= ~(tcflag_t)(ICANON | ECHO);
  modes.c_lflag |= ISIG | NOFLSH;
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSADRAIN, &modes);
  const char* frame = getenv("SKV_FLOOR_0");
  WriteAll(frame != NULL ? frame : "");
  char key[4096];
  char name[32];
  for (int turn = 1;; ++turn) {
    if (read(STDIN_FILENO, key, sizeof key) <= 0) {
      return 0;
    }
    snprintf(name, sizeof name, "SKV_FLOOR_%d", turn);
    const char* update = getenv(name);
    if (update != NULL) {
      WriteAll(update);
    }
  }
}
