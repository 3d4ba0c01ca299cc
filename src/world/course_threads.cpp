// Spreads the row-independent steps of a build (terrain rows, snow brightness) over a few
// threads. Their stacks are static; the C library keeps only a small record per thread.
// With course_build_threads = 1 everything runs on the calling thread.
#include "world/course.h"

#include <pthread.h>

int32_t course_build_threads = 4;

static constexpr int32_t ROW_BLOCK = 32; // rows per unit of work, interleaved over the threads
static constexpr size_t WORKER_STACK = 256 * 1024;

struct RowJob {
    RowStep step;
    int32_t first_row;
    int32_t end_row;
    int32_t worker;
    int32_t workers;
};

alignas(64) static unsigned char worker_stacks[MAX_BUILD_THREADS - 1][WORKER_STACK];
static RowJob worker_jobs[MAX_BUILD_THREADS];

static void run_blocks(const RowJob& job)
{
    for (int32_t row = job.first_row + job.worker * ROW_BLOCK; row < job.end_row; row += job.workers * ROW_BLOCK) {
        int32_t end = row + ROW_BLOCK < job.end_row ? row + ROW_BLOCK : job.end_row;
        job.step(row, end);
    }
}

static void* worker_main(void* job)
{
    run_blocks(*(const RowJob*)job);
    return nullptr;
}

void run_rows(RowStep step, int32_t first_row, int32_t end_row)
{
    int32_t workers = course_build_threads < 1 ? 1 : (course_build_threads > MAX_BUILD_THREADS ? MAX_BUILD_THREADS : course_build_threads);
    pthread_t threads[MAX_BUILD_THREADS];
    bool started[MAX_BUILD_THREADS] = {};
    for (int32_t w = 0; w < workers; w++)
        worker_jobs[w] = RowJob{step, first_row, end_row, w, workers};
    for (int32_t w = 1; w < workers; w++) {
        pthread_attr_t attr;
        pthread_attr_init(&attr);
        pthread_attr_setstack(&attr, worker_stacks[w - 1], WORKER_STACK);
        started[w] = pthread_create(&threads[w], &attr, worker_main, &worker_jobs[w]) == 0;
        pthread_attr_destroy(&attr);
    }
    run_blocks(worker_jobs[0]);
    // a worker that could not start leaves its blocks to this thread
    for (int32_t w = 1; w < workers; w++) {
        if (started[w])
            pthread_join(threads[w], nullptr);
        else
            run_blocks(worker_jobs[w]);
    }
}
