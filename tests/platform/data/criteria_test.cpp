// Filter criteria: how AND, OR and parentheses combine clauses, against a small model of our own,
// and criteria of any number of clauses on a small stack.
#include "platform/data/criteria.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/support/memoria.h"

namespace kyx::data {
namespace {

// Fields a, b, c are 0, 1, 2.
int Lookup(std::string_view name) {
  if (name.size() != 1 || name[0] < 'a' || name[0] > 'c') return -1;
  return name[0] - 'a';
}

// A small stack for a thread of the program: 256 KB, four times that under the checkers, whose
// redzones around each local make every frame of the parser's descent several times larger.
constexpr size_t kPilaPiccola = (test::kMemoriaSottoControlli ? 4 : 1) * 256 * 1024;

// Runs `work` on a thread with a stack of `bytes`, as a thread of the program would have it.
void OnStack(size_t bytes, const std::function<void()>& work) {
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, bytes), 0);
  pthread_t thread;
  auto run = [](void* p) -> void* {
    (*static_cast<const std::function<void()>*>(p))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&work)), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
}

// A random criteria text and its truth on a row, worked out on the generator's own tree: AND binds
// tighter than OR, parentheses group.
struct Model {
  std::mt19937 rnd{20261214};
  int Pick(int n) { return static_cast<int>(rnd() % static_cast<unsigned>(n)); }

  // One clause on `row`: a field compared with a small number, or with NULL.
  std::string Clause(const std::vector<Value>& row, bool* truth) {
    const int f = Pick(3);
    const std::string name(1, static_cast<char>('a' + f));
    const Value& v = row[static_cast<size_t>(f)];
    if (Pick(5) == 0) {
      const bool eq = Pick(2) == 0;
      *truth = eq == v.is_null();
      return name + (eq ? " = NULL" : " <> NULL");
    }
    const int n = Pick(4);
    static const char* const kOps[] = {"=", "<>", "<", ">", "<=", ">="};
    const int op = Pick(6);
    if (v.is_null()) {
      *truth = false;  // a Null field meets no comparison but = NULL
    } else {
      const int64_t x = v.integer();
      const bool r[] = {x == n, x != n, x < n, x > n, x <= n, x >= n};
      *truth = r[op];
    }
    return name + " " + kOps[op] + " " + std::to_string(n);
  }
  // Terms joined by OR, each factors joined by AND; a factor is a clause or a group.
  std::string Or(const std::vector<Value>& row, int depth, bool* truth) {
    const int terms = 1 + Pick(3);
    std::string text;
    *truth = false;
    for (int t = 0; t < terms; ++t) {
      const int factors = 1 + Pick(3);
      bool all = true;
      for (int k = 0; k < factors; ++k) {
        bool f = false;
        std::string part;
        if (depth < 4 && Pick(4) == 0) part = "(" + Or(row, depth + 1, &f) + ")";
        else part = Clause(row, &f);
        all = all && f;
        text += (k ? " AND " : (t ? " OR " : "")) + part;
      }
      *truth = *truth || all;
    }
    return text;
  }
};

TEST(Criteria, AndBindsTighterThanOrAndParenthesesGroupAsTheModelSays) {
  const std::vector<std::vector<Value>> rows = {
      {Value(int64_t{0}), Value(int64_t{1}), Value(int64_t{2})},
      {Value(int64_t{3}), Value(), Value(int64_t{1})},
      {Value(), Value(int64_t{2}), Value(int64_t{3})},
  };
  Model model;
  int held = 0, failed = 0;
  for (int i = 0; i < 3000; ++i) {
    const std::vector<Value>& row = rows[static_cast<size_t>(i) % rows.size()];
    bool truth = false;
    const std::string text = model.Or(row, 0, &truth);
    Criteria c;
    ASSERT_TRUE(Criteria::Parse(text, Lookup, &c).ok()) << text;
    ASSERT_EQ(c.Matches(row), truth) << text;
    (truth ? held : failed)++;
  }
  EXPECT_GT(held, 500);  // both outcomes are well represented
  EXPECT_GT(failed, 500);
}

// Criteria of 150,000 clauses, evaluated and freed on a thread of a small stack: one frame per
// clause would need megabytes.
TEST(Criteria, ManyClausesAreEvaluatedAndFreedWithoutDeepeningTheStack) {
  constexpr int kClauses = 150000;
  const std::vector<Value> row = {Value(int64_t{1}), Value(int64_t{2}), Value()};
  // Each text: its clauses, and what the row makes of it.
  auto run = [](const std::string& glue, const std::string& clause, const std::string& last, int planted_at) {
    std::string text;
    for (int i = 0; i < kClauses; ++i) text += (i ? glue : "") + (i == planted_at ? last : clause);
    return text;
  };
  struct Case {
    std::string text;
    bool truth;
  };
  std::vector<Case> cases = {
      {run(" AND ", "a = 1", "b = 3", -1), true},          // every clause holds
      {run(" AND ", "a = 1", "b = 3", kClauses - 1), false},  // the last one fails
      {run(" OR ", "a = 2", "b = 2", -1), false},          // none holds
      {run(" OR ", "a = 2", "b = 2", kClauses - 1), true},  // the last one holds
      // a = 1 AND c <> NULL, OR ... : every AND pair fails on c until the last one holds alone.
      {run(" OR ", "a = 1 AND c <> NULL", "b >= 2", kClauses - 1), true},
      // 64 levels of parentheses around a long run.
      {std::string(64, '(') + run(" AND ", "a < 2", "a > 1", kClauses / 2) + std::string(64, ')'), false},
  };
  for (const Case& k : cases) {
    auto c = std::make_unique<Criteria>();
    ASSERT_TRUE(Criteria::Parse(k.text, Lookup, c.get()).ok()) << k.text.substr(0, 80);
    OnStack(kPilaPiccola, [&] {
      EXPECT_EQ(c->Matches(row), k.truth) << k.text.substr(0, 80);
      EXPECT_LE(c->FieldsRead().size(), 3u);
      c.reset();
    });
  }
}

// Parentheses nest up to 64 deep. Deeper criteria (a typed filter may hold any number) are refused
// with the parser's error, not parsed on until the stack runs out: 100,000 of them on a thread of
// a small stack, as a thread of the program would have it.
TEST(Criteria, ParenthesesNestedPastTheLimitAreRefused) {
  const std::vector<Value> row = {Value(int64_t{1}), Value(int64_t{2}), Value()};
  struct Case {
    int depth;
    bool parsed;
  };
  for (const Case& k : {Case{64, true}, Case{65, false}, Case{100000, false}}) {
    const std::string text = std::string(static_cast<size_t>(k.depth), '(') + "b = 2 AND a = 1" +
                             std::string(static_cast<size_t>(k.depth), ')');
    OnStack(kPilaPiccola, [&] {
      Criteria c;
      const Status s = Criteria::Parse(text, Lookup, &c);
      ASSERT_EQ(s.ok(), k.parsed) << k.depth << " deep: " << s.ToString().substr(0, 80);
      if (k.parsed) {
        EXPECT_TRUE(c.Matches(row));
        EXPECT_EQ(c.FieldsRead().size(), 2u);
      } else {
        EXPECT_EQ(s.number(), kBadCriteria);
        EXPECT_EQ(s.description().substr(s.description().size() - 22), ": too many parentheses") << k.depth;
      }
    });
  }
}

}  // namespace
}  // namespace kyx::data
