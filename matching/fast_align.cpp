#include "matching/fast_align.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "matching/align_flags.h"
#include "matching/few_seed_rows.h"
#include "matching/gram_bound.h"
#include "matching/ratio_engine.h"
#include "matching/row_index.h"
#include "matching/step.h"
#include "xlsx/model/parallel_parts.h"
#include "xlsx/model/utf8.h"

// The alignment loop, driven by the same searches as alg() but without visiting every pair:
// - an equal pair is found through the positions of each distinct text, so the comparison at
//   which a search stops (and with it the flag it returns) is known without a scan;
// - without an equal pair, the length of a search is min(2*R2 - 1, 2*R1) comparisons from flag 0
//   and min(2*R1 - 1, 2*R2) from flag 1, and only the first similar pair in visiting order
//   matters, so ratios are computed in that order until one reaches the threshold;
// - a ratio is computed only when its upper bounds reach the threshold: for long right rows with
//   few seeds, the runs through the seeds both rows hold, known from the index below without
//   decoding either row; then the length bound 2*min(m, n) / (m + n), then bucketed character
//   counts, then, for long rows, the q-grams both texts share and the right row's seeds
//   (gram_bound.h), then the characters both texts share; then, when the texts share no
//   character that can start a block (the popular-character rule of the ratio keeps the others
//   from starting one), the ratio is that of their common prefix;
// - once the searches have computed as many ratios as there are rows, long right rows in which
//   few characters are not popular are indexed by those characters and by how they begin: such a
//   row can only reach the threshold against texts that hold one of those characters or begin as
//   it does, so the searches pass over the others (few_seed_rows.h);
// - results for the pairs of an anchor row are kept while the anchor stays, since consecutive
//   searches usually share one anchor;
// - each distinct text keeps the span of rows of the other side found not similar to it, so the
//   searches from rows repeating one text walk those rows once, and a pair of texts that took
//   the ratio itself is decided once.
// Row texts are stripped, hashed and interned once; code points are decoded once per distinct
// text (row_index.h).

namespace matching {

namespace {

constexpr int kLeft = RowIndex::kLeft;
constexpr int kRight = RowIndex::kRight;

// The pair visited by comparison k (1-based) of a search from (a, b) with entry flag f.
struct Pair {
  int left, right;
};
Pair visited(int a, int b, int f, long k) {
  if (k == 1) return {a, b};
  const bool even = k % 2 == 0;
  const int step = static_cast<int>(even ? k / 2 : (k - 1) / 2);
  // Flag 0 moves the right probe on even comparisons, flag 1 on odd ones.
  const bool right_moves = (f == 0) == even;
  return right_moves ? Pair{a, b + step} : Pair{a + step, b};
}

// The comparison number at which pair (a, b + t) (right_moves) or (a + t, b) is visited.
long visit_number(int f, bool right_moves, long t) {
  if (t == 0) return 1;
  return (f == 0) == right_moves ? 2 * t : 2 * t + 1;
}

// Sum over the buckets of the smaller count: at least the number of characters shared.
std::size_t shared_bucket_counts(const std::uint8_t* x, const std::uint8_t* y) {
#if defined(__SSE2__)
  __m128i sum = _mm_setzero_si128();
  for (std::size_t k = 0; k < RowIndex::kBuckets; k += 16) {
    const __m128i mx = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + k));
    const __m128i my = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + k));
    sum = _mm_add_epi64(sum, _mm_sad_epu8(_mm_min_epu8(mx, my), _mm_setzero_si128()));
  }
  return static_cast<std::size_t>(_mm_cvtsi128_si64(sum) +
                                  _mm_cvtsi128_si64(_mm_unpackhi_epi64(sum, sum)));
#else
  std::size_t shared = 0;
  for (std::size_t k = 0; k < RowIndex::kBuckets; ++k) shared += std::min(x[k], y[k]);
  return shared;
#endif
}

// The number of characters two sorted code-point arrays share, counted with multiplicity; the
// count stops at `enough`.
std::size_t shared_characters(const char32_t* x, std::size_t m, const char32_t* y, std::size_t n,
                              std::size_t enough = SIZE_MAX) {
  std::size_t i = 0, j = 0, shared = 0;
  while (i < m && j < n && shared < enough) {
    if (x[i] < y[j]) {
      ++i;
    } else if (y[j] < x[i]) {
      ++j;
    } else {
      ++shared, ++i, ++j;
    }
  }
  return shared;
}

std::size_t common_prefix(const char32_t* x, std::size_t m, const char32_t* y, std::size_t n) {
  std::size_t k = 0;
  while (k < m && k < n && x[k] == y[k]) ++k;
  return k;
}

// Whether the ratio of `a` against `b` reaches `threshold` by what they share at either end. The
// ratio's first matching block is the longest block the texts share when `b` has no popular
// characters (fewer than popular_from code points), and that block is at least as long as their
// common prefix and their common suffix: the longer of those bounds the matched characters from
// below. Counted in code points, over texts that are valid UTF-8 (false for any other).
bool ends_reach(std::string_view a, std::string_view b, double threshold) {
  const auto lead = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; };
  const auto code_points = [&](std::string_view t) {
    return static_cast<std::size_t>(std::count_if(t.begin(), t.end(), lead));
  };
  const std::size_t n = code_points(b);
  const std::size_t m = code_points(a);
  if (n >= popular_from || m + n == 0) return false;
  if (!xlsx::is_valid_utf8(a) || !xlsx::is_valid_utf8(b)) return false;
  const std::size_t most = std::min(a.size(), b.size());
  // The common prefix, back to the start of the first code point the texts do not share whole.
  std::size_t p = 0;
  while (p < most && a[p] == b[p]) ++p;
  if (p > 0 && ((p < a.size() && !lead(a[p])) || (p < b.size() && !lead(b[p])))) {
    do {
      --p;
    } while (p > 0 && !lead(a[p]));
  }
  // The common suffix, from the start of a code point.
  std::size_t s = 0;
  while (s < most && a[a.size() - 1 - s] == b[b.size() - 1 - s]) ++s;
  while (s > 0 && !lead(a[a.size() - s])) --s;
  const std::size_t shared =
      std::max(code_points(a.substr(0, p)), code_points(a.substr(a.size() - s)));
  return 2.0 * static_cast<double>(shared) / static_cast<double>(m + n) >= threshold;
}

// Similarity results of one anchor row against rows of the other side, kept while the anchor
// stays the same.
class Memo {
 public:
  void anchor(int row, int other_rows) {
    if (row == anchor_) return;
    for (int t : touched_) known_[static_cast<std::size_t>(t)] = -1;
    touched_.clear();
    known_.resize(static_cast<std::size_t>(other_rows), -1);
    anchor_ = row;
  }
  template <class F>
  bool get(int other, F&& compute) {
    std::int8_t& k = known_[static_cast<std::size_t>(other)];
    if (k < 0) {
      k = compute() ? 1 : 0;
      touched_.push_back(other);
    }
    return k == 1;
  }

 private:
  int anchor_ = -1;
  std::vector<std::int8_t> known_;
  std::vector<int> touched_;
};

class Aligner {
 public:
  Aligner(std::vector<std::string_view> l1, std::vector<std::string_view> l2, double threshold)
      : rows_(std::move(l1), std::move(l2)),
        threshold_(threshold),
        right_clear_(static_cast<std::size_t>(rows_.ids())),
        left_clear_(static_cast<std::size_t>(rows_.ids())) {}

  // The pairs the last search visited, in visiting order up to where it stopped.
  long last_visits() const { return last_visits_; }

  SearchResult search(int a, int b, int flg) {
    const int max1 = rows_.size(kLeft);
    const int max2 = rows_.size(kRight);
    last_visits_ = 1;
    if (a >= max1 && b >= max2) return {-1, -1, flg};
    if (a >= max1) return {-1, b, flg};
    if (b >= max2) return {a, -1, flg};

    const long r1 = max1 - a;
    const long r2 = max2 - b;
    const long length = flg == 0 ? std::min(2 * r2 - 1, 2 * r1) : std::min(2 * r1 - 1, 2 * r2);

    // The first equal pair in visiting order: the next copy of the left anchor's text on the
    // right, or of the right anchor's text on the left.
    long equal_at = length + 1;
    const int right_copy = rows_.next_equal(kRight, rows_.id(kLeft, a), b);
    if (right_copy >= 0) equal_at = std::min(equal_at, visit_number(flg, true, right_copy - b));
    const int left_copy = rows_.next_equal(kLeft, rows_.id(kRight, b), a);
    if (left_copy >= 0) equal_at = std::min(equal_at, visit_number(flg, false, left_copy - a));

    last_visits_ = std::min(equal_at, length);
    if (equal_at <= length) {
      const Pair p = visited(a, b, flg, equal_at);
      return decide(a, b, p, flg ^ static_cast<int>((equal_at - 1) & 1));
    }
    const int flag_out = flg ^ static_cast<int>(length & 1);
    // Ratios below 1 for unequal texts: a threshold of 1 or more (or not a number) admits none;
    // 0 or less admits every pair, so the first comparison holds the candidate.
    if (!(threshold_ < 1.0)) return decide(a, b, {-1, -1}, flag_out);
    if (threshold_ <= 0.0) return decide(a, b, {a, b}, flag_out);
    row_memo_.anchor(a, max2);
    col_memo_.anchor(b, max1);
    // Every visited pair keeps the left anchor (pairs (a, b + t), the first of them (a, b)) or
    // the right anchor (pairs (a + t, b)). The two streams are walked side by side in visiting
    // order, each passing over the rows that cannot be similar to its anchor. The next search
    // usually keeps one anchor too and meets the same pairs again: the memos keep their results.
    int right = next_right_known(a, b);
    int left = next_left_known(b, a + 1);
    // The streams' first rows, for what they learn: every row from there to where they stand
    // is not similar to their anchor.
    const int right_from = b;
    const int left_from = a + 1;
    for (;;) {
      const long at_right = right < max2 ? visit_number(flg, true, right - b) : length + 1;
      const long at_left = left < max1 ? visit_number(flg, false, left - a) : length + 1;
      if (std::min(at_right, at_left) > length) break;
      last_visits_ = std::min(at_right, at_left);
      if (at_right < at_left) {
        if (row_memo_.get(right, [&] { return similar(a, right); })) {
          return decide(a, b, {a, right}, flag_out);
        }
        right = next_right_known(a, right + 1);
        learn(right_clear_[static_cast<std::size_t>(rows_.id(kLeft, a))], right_from, right);
      } else {
        if (col_memo_.get(left, [&] { return similar(left, b); })) {
          return decide(a, b, {left, b}, flag_out);
        }
        left = next_left_known(b, left + 1);
        learn(left_clear_[static_cast<std::size_t>(rows_.id(kRight, b))], left_from, left);
      }
    }
    last_visits_ = length;
    return decide(a, b, {-1, -1}, flag_out);
  }

 private:
  static SearchResult decide(int a, int b, Pair candidate, int flg) {
    if (candidate.left == a && candidate.right == b) return {a, b, flg};
    if (candidate.left == a) return {-1, b, flg};
    if (candidate.right == b) return {a, -1, flg};
    if (a >= b) return {a, -1, flg};
    return {-1, b, flg};
  }

  // Rows of the other side known not to be similar to a text: [lo, hi).
  struct Span {
    int lo = 0;
    int hi = 0;
  };
  // Adds to `span` that rows [from, to) are not similar to its text.
  static void learn(Span& span, int from, int to) {
    if (from <= span.hi && span.lo <= to) {
      span = {std::min(span.lo, from), std::max(span.hi, to)};
    } else {
      span = {from, to};
    }
  }
  // The next row at or after `from` that a stream with left anchor `left` (right anchor `right`)
  // must compare: past the rows known not similar to the anchor's text, then as next_right()
  // (next_left()) says. Rows repeating one text share what the searches learnt about it, so a
  // search from a row repeating the anchor of the search before passes at once over the rows
  // that search found not similar.
  int next_right_known(int left, int from) {
    const Span& known = right_clear_[static_cast<std::size_t>(rows_.id(kLeft, left))];
    if (from >= known.lo && from < known.hi) from = known.hi;
    return next_right(left, from);
  }
  int next_left_known(int right, int from) {
    const Span& known = left_clear_[static_cast<std::size_t>(rows_.id(kRight, right))];
    if (from >= known.lo && from < known.hi) from = known.hi;
    return next_left(right, from);
  }

  // The rows a stream visits that may be similar to its anchor: every row until the searches
  // have computed as many ratios as there are rows, then the rows the index of rows with few
  // seeds leaves.
  int next_right(int left, int from) {
    return few_seeds_ ? few_seeds_->next_right(left, from) : from;
  }
  int next_left(int right, int from) {
    return few_seeds_ ? few_seeds_->next_left(right, from) : from;
  }
  void count_ratio() {
    if (few_seeds_ || ++ratios_ < rows_.size(kLeft) + rows_.size(kRight)) return;
    few_seeds_.emplace(rows_, threshold_);
  }

  // Whether the texts of `left` and `right` are similar, each distinct pair of texts whose
  // decision takes the ratio itself worked out once.
  bool similar(int left, int right) {
    count_ratio();
    // Long right rows with few seeds: the runs through the seeds both rows hold, known without
    // decoding either.
    if (few_seeds_ && few_seeds_->below_threshold(left, right)) return false;
    // Rows that share most of their text at one end (a changed cell or two) reach the threshold
    // on that alone, without decoding either.
    if (ends_reach(rows_.text(kLeft, left), rows_.text(kRight, right), threshold_)) return true;
    const auto [x, y] = rows_.decoded_pair(left, right);
    const std::size_t m = x.length;
    const std::size_t n = y.length;
    // Same formula as the ratio, so a bound below the threshold means the ratio is too.
    const auto bound = [&](std::size_t matched) {
      return 2.0 * static_cast<double>(matched) / static_cast<double>(m + n);
    };
    if (bound(std::min(m, n)) < threshold_) return false;
    if (x.histogram != nullptr && y.histogram != nullptr &&
        bound(shared_bucket_counts(x.histogram, y.histogram)) < threshold_) {
      return false;
    }
    // Long rows of a few characters share nearly all of them; their q-grams and the right row's
    // seeds bound the blocks the ratio can find.
    if (x.grams != nullptr && y.grams != nullptr &&
        bound(matches_bound(*x.grams, *y.grams, y.seed_positions)) < threshold_) {
      return false;
    }
    if (bound(shared_characters(x.sorted, m, y.sorted, n)) < threshold_) return false;
    // Without a character that can start a block, the one block is the common prefix.
    if (shared_characters(x.seeds, x.seed_count, y.seeds, y.seed_count, 1) == 0) {
      return bound(common_prefix(x.cps, m, y.cps, n)) >= threshold_;
    }
    const std::uint64_t key =
        static_cast<std::uint64_t>(static_cast<std::uint32_t>(rows_.id(kLeft, left))) << 32 |
        static_cast<std::uint32_t>(rows_.id(kRight, right));
    if (const auto found = ratio_decisions_.find(key); found != ratio_decisions_.end()) {
      return found->second;
    }
    const bool is = bound(engine_.matches(x.cps, m, y.cps, n)) >= threshold_;
    if (ratio_decisions_.size() < kRatioDecisionsKept) ratio_decisions_.emplace(key, is);
    return is;
  }

  // Decisions kept by pair of texts, up to a number that bounds their memory.
  static constexpr std::size_t kRatioDecisionsKept = std::size_t{1} << 20;

  RowIndex rows_;
  double threshold_;
  std::vector<Span> right_clear_;  // per left text id: right rows not similar to it
  std::vector<Span> left_clear_;   // per right text id: left rows not similar to it
  std::unordered_map<std::uint64_t, bool> ratio_decisions_;
  RatioEngine engine_;
  Memo row_memo_;  // left anchor against right rows
  Memo col_memo_;  // right anchor against left rows
  long ratios_ = 0;
  long last_visits_ = 0;
  std::optional<FewSeedRows> few_seeds_;
};

template <class Texts>
std::vector<std::string_view> views_of(const Texts& texts) {
  std::vector<std::string_view> views;
  views.reserve(texts.size());
  for (const auto& t : texts) views.emplace_back(t);
  return views;
}

// Below this many rows of both sides together the views of texts are taken on one thread.
constexpr std::size_t kViewsPerThread = std::size_t{1} << 15;
constexpr std::size_t kViewThreadsMost = 8;

// The views of both sides' texts. A long text lives in a block of its own, which taking its
// length reads: on long sheets those reads are shared out between threads.
std::pair<std::vector<std::string_view>, std::vector<std::string_view>> views_of_both(
    const std::vector<xlsx::Text>& l1, const std::vector<xlsx::Text>& l2) {
  const std::size_t rows = l1.size() + l2.size();
  if (rows < 2 * kViewsPerThread) return {views_of(l1), views_of(l2)};
  std::vector<std::string_view> v1(l1.size()), v2(l2.size());
  const std::size_t threads =
      std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, kViewThreadsMost);
  xlsx::for_each_part(threads, [&](std::size_t t) {
    for (std::size_t r = rows * t / threads; r < rows * (t + 1) / threads; ++r) {
      if (r < l1.size()) {
        v1[r] = l1[r].view();
      } else {
        v2[r - l1.size()] = l2[r - l1.size()].view();
      }
    }
  });
  return {std::move(v1), std::move(v2)};
}

std::vector<Step> align_views(std::vector<std::string_view> l1, std::vector<std::string_view> l2,
                              double threshold, const AlignProgress& progress,
                              std::vector<int>* flags) {
  const double rows1 = static_cast<double>(l1.size());
  const double rows2 = static_cast<double>(l2.size());
  Aligner aligner(std::move(l1), std::move(l2), threshold);
  // The share of the work done is the share of the rows x candidates behind the searches: the
  // pairs of the rows still ahead are what the searches to come can visit.
  const double pairs = rows1 * rows2;
  double work = 0;
  double reported = -1;
  std::vector<Step> steps;
  int i = 1;
  int j = 1;
  int flg = 0;
  for (;;) {
    const SearchResult r = aligner.search(i - 1, j - 1, flg);
    work += static_cast<double>(aligner.last_visits());
    flg = r.flg;
    if (flags != nullptr) flags->push_back(flg);
    if (r.idx1 == -1 && r.idx2 == -1) break;
    if (r.idx1 != -1 && r.idx2 != -1) {
      steps.push_back({StepKind::pair, i++, j++});
    } else if (r.idx1 != -1) {
      steps.push_back({StepKind::left_only, i++, 0});
    } else {
      steps.push_back({StepKind::right_only, 0, j++});
    }
    if (progress && pairs > 0) {
      const double ahead = (rows1 - (i - 1)) * (rows2 - (j - 1));
      const double share = 1.0 - ahead / pairs;
      // A call per thousandth of the way at most; the whole foreseen from the work so far.
      if (share - reported >= 0.001 && share > 0) {
        reported = share;
        progress(work, std::max(work, work / share));
      }
    }
  }
  if (progress) progress(work, work);
  return steps;
}

}  // namespace

std::vector<Step> align(const std::vector<std::string>& l1, const std::vector<std::string>& l2,
                        double threshold, const AlignProgress& progress) {
  return align_views(views_of(l1), views_of(l2), threshold, progress, nullptr);
}

std::vector<Step> align(const std::vector<xlsx::Text>& l1, const std::vector<xlsx::Text>& l2,
                        double threshold, const AlignProgress& progress) {
  auto [v1, v2] = views_of_both(l1, l2);
  return align_views(std::move(v1), std::move(v2), threshold, progress, nullptr);
}

std::vector<Step> align_with_flags(const std::vector<std::string>& l1,
                                   const std::vector<std::string>& l2, double threshold,
                                   const AlignProgress& progress, std::vector<int>* flags) {
  return align_views(views_of(l1), views_of(l2), threshold, progress, flags);
}

}  // namespace matching
