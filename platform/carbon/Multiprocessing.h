#pragma once
// The Mac multiprocessing tasks and semaphores the framework was written against, on
// POSIX threads.
//
// Ids are opaque handles, never pointers to live records: an id that outlived its task
// or semaphore is refused with an error instead of touching freed memory, and ids are
// never reused within a run.
//
// What differs from the original: a task cannot be stopped from outside or from deep
// inside its own work. MPExit and MPTerminateTask raise the task's terminate request
// (MPTaskTerminateRequested tells the task) and return; the task ends when its entry
// returns. Task weights are stored but do not change scheduling.

#include <cstddef>
#include <cstdint>

#include "TimeServices.h"

struct OpaqueMPTaskID;
struct OpaqueMPSemaphoreID;
struct OpaqueMPQueueID;

using OSStatus = int32_t;
using MPTaskID = OpaqueMPTaskID*;
using MPSemaphoreID = OpaqueMPSemaphoreID*;
using MPQueueID = OpaqueMPQueueID*;
using MPSemaphoreCount = uint32_t;
using MPTaskWeight = uint32_t;
using MPTaskOptions = uint32_t;
using ByteCount = size_t;
using TaskProc = OSStatus (*)(void* parameter);

constexpr OSStatus noErr = 0;
constexpr OSStatus paramErr = -50;
constexpr OSStatus kMPInsufficientResourcesErr = -29298;
constexpr OSStatus kMPTimeoutErr = -29296;
constexpr OSStatus kMPDeletedErr = -29295;
constexpr OSStatus kMPInvalidIDErr = -29294;

constexpr MPTaskWeight kMPMinTaskWeight = 1;
constexpr MPTaskWeight kMPMaxTaskWeight = 10000;

// The stack every task gets when the caller asks for 0 bytes; sanitizer builds need
// more room than the framework's 64 KiB, so they get at least kMPSanitizerStackSize.
constexpr ByteCount kMPDefaultStackSize = 65536;
constexpr ByteCount kMPSanitizerStackSize = 1024 * 1024;

// Starts entry(parameter) on a new thread. The notification queue and termination
// parameters are accepted for the callers' sake and not used. On failure *task is null.
OSStatus MPCreateTask(TaskProc entry, void* parameter, ByteCount stackSize, MPQueueID notifyQueue,
                      void* terminationParameter1, void* terminationParameter2, MPTaskOptions options,
                      MPTaskID* task);
// Weights outside kMPMinTaskWeight..kMPMaxTaskWeight give paramErr; an id never handed
// out gives kMPInvalidIDErr. A task that has already ended takes its weight silently.
OSStatus MPSetTaskWeight(MPTaskID task, MPTaskWeight weight);
// The calling thread's id; threads not started by MPCreateTask get one on first call.
MPTaskID MPCurrentTaskID();
// Raise the calling task's terminate request; the caller must then return from its entry.
void MPExit(OSStatus status);
// Raise the task's terminate request; kMPInvalidIDErr when it is unknown or has ended.
OSStatus MPTerminateTask(MPTaskID task, OSStatus terminationStatus);
// True once MPExit or MPTerminateTask asked the calling task to end.
bool MPTaskTerminateRequested();
// True while the task's thread runs.
bool MPTaskIsRunning(MPTaskID task);

// A counting semaphore. Signalling at the maximum fails with kMPInsufficientResourcesErr
// and leaves the count; deleting it wakes every waiter with kMPDeletedErr; a timed-out
// wait gives kMPTimeoutErr; a stale or null id gives kMPInvalidIDErr.
OSStatus MPCreateSemaphore(MPSemaphoreCount maximum, MPSemaphoreCount initial, MPSemaphoreID* semaphore);
OSStatus MPSignalSemaphore(MPSemaphoreID semaphore);
OSStatus MPWaitOnSemaphore(MPSemaphoreID semaphore, Duration timeout);
OSStatus MPDeleteSemaphore(MPSemaphoreID semaphore);
// How many tasks are blocked on the semaphore right now (-1 for a stale id): lets a test
// know its waiters are waiting before it acts, instead of guessing with a sleep.
int MPSemaphoreWaiterCount(MPSemaphoreID semaphore);

// Blocks the calling task until the (possibly replaced) clock reaches the time.
OSStatus MPDelayUntil(AbsoluteTime time);
