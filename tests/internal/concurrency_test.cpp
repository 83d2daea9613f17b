// Every export on many threads at once, each thread on buffers of its own:
// every thread must see exactly what a single thread sees.  Built with
// ThreadSanitizer (the linux-tsan preset) this also proves that no export
// touches memory another call could be using.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "codec/codec.h"
#include "codec/passphrase_codec.h"
#include "codec/profiles.h"
#include "files_scratch.h"
#include "text/positions.h"
#include "text/substring.h"
#include "text/text_kernel.h"
#include "velnotra.h"

namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 40;

// One call of one export on inputs of the calling thread's own.  run gives
// back a record of everything the call returned and wrote.
struct Job {
    const char* name;
    std::function<std::string(int thread)> run;
};

std::string int_record(std::int32_t value) {
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// An output buffer filled with a marker, so the record also shows the bytes
// a call left alone.
std::string marked(std::size_t size) {
    return std::string(size, '\xA5');
}

// A text of one-, two-, three- and four-byte characters, with blanks and a
// stray continuation byte, a few hundred bytes long so that calls overlap.
std::string mixed_text() {
    std::string text = " \t";
    for (int i = 0; i < 24; ++i) {
        text += "ab\xC3\xA9 \xE4\xBD\xA0\xF0\x9F\x99\x82";
        text += static_cast<char>('0' + i % 10);
        if (i % 7 == 3) text += '\x80';
    }
    return text + "\t ";
}

// A scrambler's output as a NUL-terminated string (every profile's output of
// valid UTF-8 holds no zero byte).
using Scrambler = std::int32_t (*)(const unsigned char*, unsigned char*);

std::string scrambled_with(const std::string& plain, std::size_t header, Scrambler scramble) {
    std::string out(plain.size() + header + 1, '\0');
    scramble(reinterpret_cast<const unsigned char*>(plain.c_str()),
             reinterpret_cast<unsigned char*>(&out[0]));
    return out.substr(0, out.size() - 1);
}

std::vector<Job> codec_jobs() {
    // Whole UTF-8 of fewer than 128 bytes, so the count headers carry it all.
    static const std::string plain = "caf\xC3\xA9 \xE4\xBD\xA0\xF0\x9F\x99\x82 \x01 x";
    static const std::string long_plain = mixed_text();
    static const std::string profile1 = scrambled_with(plain, 1, [](auto text, auto out) {
        return l0516232(reinterpret_cast<const char*>(text), reinterpret_cast<char*>(out));
    });
    static const std::string profile2 = scrambled_with(plain, 1, [](auto text, auto out) {
        return velnotra::scramble_text(velnotra::kProfile2, text, out);
    });
    static const std::string profile3 = scrambled_with(plain, 1, [](auto text, auto out) {
        return v0943163(reinterpret_cast<const char*>(text), reinterpret_cast<char*>(out));
    });
    static const std::string profile4 = scrambled_with(long_plain, 4, [](auto text, auto out) {
        return x0798707(reinterpret_cast<const char*>(text), reinterpret_cast<char*>(out));
    });
    static const std::string profile0 = scrambled_with(long_plain, 4, [](auto text, auto out) {
        return velnotra::scramble_with_passphrase(reinterpret_cast<const unsigned char*>("key"),
                                                  text, out);
    });

    std::vector<Job> jobs;
    jobs.push_back({"l0516232 v0943163", [](int thread) {
                        const std::string text = plain.substr(thread % 2);
                        std::string one = marked(text.size() + 2);
                        std::string three = marked(text.size() + 2);
                        return int_record(l0516232(text.c_str(), &one[0])) + one +
                               int_record(v0943163(text.c_str(), &three[0])) + three;
                    }});
    // Each call draws one value from the calling thread's generator: a
    // thread started for the run draws the fixed sequence of state 1, so the
    // keys match the single-threaded run too.
    jobs.push_back({"x0798707", [](int thread) {
                        const std::string text = long_plain.substr(thread % 2);
                        std::string out = marked(text.size() + 5);
                        return int_record(x0798707(text.c_str(), &out[0])) + out;
                    }});
    jobs.push_back({"b0388011", [](int thread) {
                        std::string out = marked(5);
                        const std::int32_t fourth = b0388011(1000 + thread % 2, &out[0]);
                        return int_record(fourth) + out;
                    }});
    jobs.push_back({"f0252503", [](int) {
                        const char header[] = "\xA1\xB2\x83\xBF";
                        return int_record(f0252503(header));
                    }});
    jobs.push_back({"k0250851 z0242268 n0347722", [](int) {
                        std::string record;
                        for (const std::string* text : {&profile1, &profile2, &profile3}) {
                            std::string out = marked(plain.size() + 6);
                            record += int_record(k0250851(text->c_str(), &out[0])) + out;
                            record += int_record(z0242268(text->c_str(), &out[0])) + out;
                            record += int_record(n0347722(text->c_str(), &out[0])) + out;
                        }
                        return record;
                    }});
    jobs.push_back({"v0850872", [](int) {
                        std::string out = marked(long_plain.size() + 6);
                        return int_record(v0850872(profile4.c_str(), &out[0])) + out;
                    }});
    jobs.push_back({"w0819378", [](int thread) {
                        std::string text = profile0;
                        const char* passphrase = thread % 2 == 0 ? "key" : "other";
                        return int_record(w0819378(passphrase, &text[0])) + text;
                    }});
    return jobs;
}

std::vector<Job> text_jobs() {
    static const std::string text = mixed_text();
    std::vector<Job> jobs;
    jobs.push_back({"p0989916", [](int) { return int_record(p0989916(text.c_str())); }});
    jobs.push_back({"q0434631", [](int thread) {
                        std::string own = text;
                        std::string record;
                        for (std::int32_t position : {-1, 1, 3, 4, 50 + thread % 2, 1000}) {
                            record += int_record(q0434631(&own[0], position));
                        }
                        return record + own;
                    }});
    jobs.push_back({"z0107202", [](int thread) {
                        std::string record;
                        for (std::int32_t position : {0, 2, 17 + thread % 2, 300, INT32_MAX}) {
                            record += int_record(z0107202(text.c_str(), position));
                        }
                        return record;
                    }});
    jobs.push_back({"z0447504", [](int thread) {
                        std::string out(text.size() + 1, '\0');
                        out.replace(0, 5, "OLDER");
                        const std::int32_t result =
                            z0447504(text.c_str(), 3 + thread % 2, 40, &out[0]);
                        return int_record(result) + out;
                    }});
    jobs.push_back({"s0532462", [](int) {
                        std::string out = marked(text.size() + 1);
                        std::string in_place = text;
                        const std::int32_t copied = s0532462(text.c_str(), &out[0]);
                        const std::int32_t trimmed = s0532462(&in_place[0], &in_place[0]);
                        return int_record(copied) + out + int_record(trimmed) + in_place;
                    }});
    jobs.push_back({"v1270983", [](int thread) {
                        const char* pattern = thread % 2 == 0 ? "\xA9" : "ab";
                        return int_record(v1270983(pattern, text.c_str()));
                    }});
    jobs.push_back({"h0141294 p0994230", [](int thread) {
                        std::string record;
                        for (std::int32_t c : {0x41 + thread % 2, 0xC1, 0x100, -1}) {
                            record += static_cast<char>(h0141294(c));
                            record += static_cast<char>(p0994230(c));
                        }
                        return record;
                    }});
    return jobs;
}

std::vector<Job> check_jobs() {
    static const std::string text = mixed_text();
    std::vector<Job> jobs;
    jobs.push_back({"s0996369 i0424204", [](int thread) {
                        const char* other = thread % 2 == 0 ? "123456789" : "abc";
                        return int_record(s0996369(text.c_str())) +
                               int_record(i0424204(text.c_str())) + int_record(s0996369(other)) +
                               int_record(i0424204(other));
                    }});
    // Stores the stored check value on every thread; the results still
    // depend on the text alone.
    jobs.push_back({"x0279087", [](int thread) {
                        return int_record(x0279087(thread % 2 == 0 ? "abc" : text.c_str()));
                    }});
    jobs.push_back(
        {"r0355695 m0985186 n0481908", [](int thread) {
             std::string record;
             for (std::int32_t a : {0, -1, 251 + thread % 2, 123456789, INT32_MIN, INT32_MAX}) {
                 record +=
                     int_record(r0355695(a)) + int_record(m0985186(a)) + int_record(n0481908(a));
             }
             return record;
         }});
    jobs.push_back({"x0995497", [](int) {
                        std::string out = marked(text.size() + 1);
                        std::string in_place = text;
                        const std::int32_t written = x0995497(text.c_str(), &out[0]);
                        const std::int32_t in_place_written = x0995497(&in_place[0], &in_place[0]);
                        return int_record(written) + out + int_record(in_place_written) + in_place;
                    }});
    return jobs;
}

// Each thread writes, measures and reads a file of its own.
std::vector<Job> files_jobs() {
    static const velnotra_test::ScratchDir scratch;
    static const std::string text = mixed_text();
    std::vector<Job> jobs;
    jobs.push_back({"q0197935 u0181676 n0675811", [](int thread) {
                        const std::string path =
                            scratch.path("thread-" + std::to_string(thread) + ".bin");
                        const std::string contents = text.substr(thread % 2);
                        const std::int32_t written = q0197935(contents.c_str(), path.c_str());
                        const std::int32_t size = u0181676(path.c_str());
                        std::string out = marked(contents.size() + 2);
                        const std::int32_t read = n0675811(path.c_str(), &out[0]);
                        return int_record(written) + int_record(size) + int_record(read) + out;
                    }});
    jobs.push_back({"u0181676 n0675811 missing", [](int thread) {
                        const std::string path =
                            scratch.path("missing-" + std::to_string(thread) + ".bin");
                        std::string out = marked(4);
                        return int_record(u0181676(path.c_str())) +
                               int_record(n0675811(path.c_str(), &out[0])) + out;
                    }});
    return jobs;
}

std::vector<Job> all_jobs() {
    std::vector<Job> jobs;
    for (auto family : {codec_jobs, text_jobs, check_jobs, files_jobs}) {
        for (Job& job : family()) jobs.push_back(std::move(job));
    }
    return jobs;
}

// Runs every job kRounds times in a fixed order; one record per call.
using Records = std::vector<std::string>;

Records run_workload(const std::vector<Job>& jobs, int thread) {
    Records records;
    records.reserve(jobs.size() * kRounds);
    for (int round = 0; round < kRounds; ++round) {
        for (const Job& job : jobs) records.push_back(job.run(thread));
    }
    return records;
}

// Names the first call whose record differs, or returns an empty string.
std::string first_difference(const std::vector<Job>& jobs, const Records& seen,
                             const Records& expected) {
    if (seen.size() != expected.size()) return "a different number of calls";
    for (std::size_t i = 0; i < seen.size(); ++i) {
        if (seen[i] != expected[i]) {
            return std::string(jobs[i % jobs.size()].name) + " in round " +
                   std::to_string(i / jobs.size());
        }
    }
    return "";
}

// Lets the threads of a run start their work together.
class StartGate {
  public:
    explicit StartGate(int expected) : waiting_(expected) {}
    void arrive_and_wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (--waiting_ == 0) {
            open_.notify_all();
            return;
        }
        open_.wait(lock, [this] { return waiting_ == 0; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable open_;
    int waiting_;
};

// The records of a single-threaded run on a fresh thread, once for each
// thread parity (the jobs differ slightly between odd and even threads).
std::vector<Records> single_thread_records(const std::vector<Job>& jobs) {
    std::vector<Records> records(2);
    for (int parity = 0; parity < 2; ++parity) {
        std::thread([&] { records[parity] = run_workload(jobs, parity); }).join();
    }
    return records;
}

// Runs the workload on kThreads threads started together.
std::vector<Records> run_on_threads(const std::vector<Job>& jobs) {
    std::vector<Records> records(kThreads);
    StartGate gate(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            gate.arrive_and_wait();
            records[t] = run_workload(jobs, t);
        });
    }
    for (std::thread& thread : threads) thread.join();
    return records;
}

TEST(Concurrency, EveryExportOnManyThreadsMatchesASingleThread) {
    const std::vector<Job> jobs = all_jobs();
    const std::vector<Records> expected = single_thread_records(jobs);
    const std::vector<Records> records = run_on_threads(jobs);
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(first_difference(jobs, records[t], expected[t % 2]), "") << "thread " << t;
    }
}

// The character walks behind the text exports, on every text kernel the
// processor runs.  The exports use the library's own choice of kernel, so
// these go through the internal functions, and the kernel is switched only
// between runs.
std::vector<Job> text_kernel_jobs() {
    static const std::string text = mixed_text() + mixed_text();
    static const auto* bytes = reinterpret_cast<const unsigned char*>(text.c_str());
    std::vector<Job> jobs;
    jobs.push_back(
        {"count_characters", [](int) { return int_record(velnotra::count_characters(bytes)); }});
    jobs.push_back({"character_position_of_byte", [](int thread) {
                        std::string record;
                        for (std::int32_t position : {2, 97 + thread % 2, 500, 100000}) {
                            record +=
                                int_record(velnotra::character_position_of_byte(bytes, position));
                        }
                        return record;
                    }});
    jobs.push_back({"byte_position_of_character", [](int thread) {
                        std::string record;
                        for (std::int32_t position : {2, 131 + thread % 2, 400, INT32_MAX}) {
                            record +=
                                int_record(velnotra::byte_position_of_character(bytes, position));
                        }
                        return record;
                    }});
    jobs.push_back({"copy_characters", [](int thread) {
                        std::string out(text.size() + 1, '\0');
                        velnotra::copy_characters(bytes, 70 + thread % 2, 150,
                                                  reinterpret_cast<unsigned char*>(&out[0]));
                        return out;
                    }});
    return jobs;
}

TEST(Concurrency, TextKernelsOnManyThreadsMatchTheReferenceKernel) {
    const std::vector<Job> jobs = text_kernel_jobs();
    ASSERT_TRUE(velnotra::force_text_kernel(velnotra::TextKernel::reference));
    const std::vector<Records> expected = single_thread_records(jobs);
    const std::pair<velnotra::TextKernel, const char*> kernels[] = {
        {velnotra::TextKernel::reference, "reference"},
        {velnotra::TextKernel::sse2, "sse2"},
        {velnotra::TextKernel::avx2, "avx2"},
        {velnotra::TextKernel::avx512, "avx512"}};
    for (const auto& [kernel, name] : kernels) {
        if (!velnotra::force_text_kernel(kernel)) continue;
        const std::vector<Records> records = run_on_threads(jobs);
        for (int t = 0; t < kThreads; ++t) {
            EXPECT_EQ(first_difference(jobs, records[t], expected[t % 2]), "")
                << name << " kernel, thread " << t;
        }
    }
    velnotra::reset_text_kernel();
}

// The start call seeds only the calling thread's generator and reads the
// stored check value that every thread here sets to the same nibble first:
// threads making it all get the same start value and headers that read
// back, while threads that never make it keep drawing the sequence of
// state 1.
TEST(Concurrency, StartCallsSeedOnlyTheirOwnThread) {
    constexpr int kHeaders = 200;
    std::vector<std::int32_t> fresh_keys;
    std::thread([&] {
        char header[4];
        for (int i = 0; i < kHeaders; ++i) fresh_keys.push_back(b0388011(i, header));
    }).join();

    std::vector<std::string> failures(kThreads);
    StartGate gate(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            gate.arrive_and_wait();
            char header[4];
            for (int i = 0; i < kHeaders && failures[t].empty(); ++i) {
                if (t % 2 == 0) {
                    if (b0388011(i, header) != fresh_keys[static_cast<std::size_t>(i)])
                        failures[t] = "unseeded key " + std::to_string(i);
                    continue;
                }
                // "abc": byte sum 294, nibble 9; 3 * 9 = 27.
                if (x0279087("abc") != 9 || o0505139(0x103) != 27)
                    failures[t] = "start value " + std::to_string(i);
                b0388011(i, header);
                if (f0252503(header) != i) failures[t] = "seeded header " + std::to_string(i);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], "") << "thread " << t;
}

}  // namespace
