/*
 * Checks named events that are shared between handles and between processes through an object
 * folder. Each test works in its own temporary folder, so equal names in different tests don't
 * meet. Helper processes receive commands by Send and report into one Answers queue, which the
 * test reads in order to know how far each helper has come. Throughout, a successful wait takes
 * the Set, and an event lasts only as long as some process holds it.
 */
#include <set>
#include <string>

#include "gtest/gtest.h"
#include "platform/kernel/kernel.h"
#include "tests/platform/kernel/helper_process.h"

namespace {

using kernel_test::Answers;
using kernel_test::HelperProcess;
using kernel_test::OpenFolder;
using kernel_test::TempFolder;

TEST(EventTest, SetInOneProcessIsSeenOnceByAWaitInAnother) {
  TempFolder temp;
  kernel::ObjectFolder folder = OpenFolder(temp);
  Answers answers;
  HelperProcess waiter(temp.path(), "E", answers);
  waiter.Send("event-create SKVSet_Event 0");
  ASSERT_EQ(answers.Next(), "E existed 0");
  waiter.Send("event-wait -1");
  ASSERT_EQ(answers.Next(), "E waiting");

  auto event = kernel::Event::Open(folder, u"SKVSet_Event");
  ASSERT_NE(event, nullptr);
  // The note enters the same queue as the helper's answers, so reading it before "E signalled"
  // proves that the waiter was not released before the Set.
  answers.Note("P setting");
  event->Set();
  EXPECT_EQ(answers.Next(), "P setting");
  EXPECT_EQ(answers.Next(), "E signalled");

  // The waiter took the Set: the event is not set any more, here or there.
  waiter.Send("event-wait 20");
  EXPECT_EQ(answers.Next(), "E waiting");
  EXPECT_EQ(answers.Next(), "E timeout");
  EXPECT_FALSE(event->Wait(0));
}

TEST(EventTest, EachSetReleasesOneWaiter) {
  TempFolder temp;
  kernel::ObjectFolder folder = OpenFolder(temp);
  bool existed = true;
  auto event = kernel::Event::Create(folder, u"SKVSet_Event", false, &existed);
  ASSERT_NE(event, nullptr);
  EXPECT_FALSE(existed);
  Answers answers;
  HelperProcess first(temp.path(), "W1", answers);
  HelperProcess second(temp.path(), "W2", answers);
  for (HelperProcess* waiter : {&first, &second}) {
    waiter->Send("event-create SKVSet_Event 0");
    waiter->Send("event-wait -1");
  }
  // The two helpers' answers may interleave in any order, so they are compared as a multiset.
  // Reading all four first makes sure both helpers have opened the event before it is set.
  std::multiset<std::string> ready;
  for (int i = 0; i < 4; ++i) {
    ready.insert(answers.Next());
  }
  EXPECT_EQ(ready, (std::multiset<std::string>{"W1 existed 1", "W1 waiting", "W2 existed 1",
                                               "W2 waiting"}));

  std::set<std::string> signalled;
  for (int round = 0; round < 2; ++round) {
    // The answer must be read before the next Set: two Sets with no wait between them merge into
    // one, and the second waiter would then stay blocked.
    event->Set();
    signalled.insert(answers.Next());
  }
  EXPECT_EQ(signalled, (std::set<std::string>{"W1 signalled", "W2 signalled"}));
  // Had one Set released both, the second would still be pending.
  EXPECT_FALSE(event->Wait(0));
}

TEST(EventTest, StateAcrossHandles) {
  TempFolder temp;
  kernel::ObjectFolder folder = OpenFolder(temp);
  auto created = kernel::Event::Create(folder, u"e", true);
  ASSERT_NE(created, nullptr);
  auto opened = kernel::Event::Open(folder, u"e");
  ASSERT_NE(opened, nullptr);
  // The initial state counts as one Set. Taking it through one handle leaves the other handle with
  // nothing, because both share one state.
  EXPECT_TRUE(opened->Wait(0));
  EXPECT_FALSE(created->Wait(0));

  // Setting twice leaves one Set to take.
  created->Set();
  created->Set();
  EXPECT_TRUE(opened->Wait(-1));
  EXPECT_FALSE(opened->Wait(0));

  // Creating an existing event keeps its state, whatever initial state is asked for.
  bool existed = false;
  // Asks for a set event, but the existing one was just emptied, so the wait below must fail.
  auto again = kernel::Event::Create(folder, u"e", true, &existed);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(existed);
  EXPECT_FALSE(again->Wait(0));
}

enum class Gone { Never, Closed, Died, OnlyAMutex };

struct MissingCase {
  const char* label;
  Gone gone;
};

TEST(EventTest, OpenFindsNoEventThatNoProcessHolds) {
  const MissingCase cases[] = {
      {"never created", Gone::Never},
      {"creator closed it", Gone::Closed},
      {"creator died", Gone::Died},
      {"a mutex of that name", Gone::OnlyAMutex},
  };
  for (const MissingCase& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder temp;
    kernel::ObjectFolder folder = OpenFolder(temp);
    Answers answers;
    HelperProcess creator(temp.path(), "C", answers);
    std::unique_ptr<kernel::Mutex> mutex;
    switch (c.gone) {
      case Gone::Never:
        break;
      case Gone::Closed:
        // The returned handle is a temporary that is destroyed at the end of this statement, which
        // closes the event before Open looks for it.
        ASSERT_NE(kernel::Event::Create(folder, u"SKVSet_Event"), nullptr);
        break;
      case Gone::Died:
        creator.Send("event-create SKVSet_Event 1");
        ASSERT_EQ(answers.Next(), "C existed 0");
        creator.Kill();
        break;
      case Gone::OnlyAMutex:
        // Kept in a variable outside the switch so that the mutex still exists when Open is called
        // with its name.
        mutex = kernel::Mutex::Create(folder, u"SKVSet_Event", false);
        ASSERT_NE(mutex, nullptr);
        break;
    }
    EXPECT_EQ(kernel::Event::Open(folder, u"SKVSet_Event"), nullptr);
  }
}

TEST(EventTest, NewEventForgetsWhatADeadCreatorLeft) {
  TempFolder temp;
  kernel::ObjectFolder folder = OpenFolder(temp);
  Answers answers;
  HelperProcess creator(temp.path(), "C", answers);
  creator.Send("event-create SKVSet_Event 0");
  creator.Send("event-set");
  ASSERT_EQ(answers.Next(), "C existed 0");
  ASSERT_EQ(answers.Next(), "C set");
  creator.Kill();

  // Starts as the opposite of the expected answer, so a Create that left it unwritten would fail
  // the check.
  bool existed = true;
  auto event = kernel::Event::Create(folder, u"SKVSet_Event", false, &existed);
  ASSERT_NE(event, nullptr);
  EXPECT_FALSE(existed);
  EXPECT_FALSE(event->Wait(0));
}

}  // namespace
