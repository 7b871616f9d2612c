#pragma once

// How the process keeps the heap it has freed.
namespace HeapPolicy {

// glibc hands freed memory back to the system as soon as 128 KiB of it lie
// at the top of an arena, and maps every block of 128 KiB or more on its own;
// each page taken again is a page fault. Building card files allocates and
// frees screens by the megabyte, so a build spent most of its time in page
// faults (ten times its own work on a virtual machine), and concurrent builds
// queued for the process's memory map on top of that. glibc raises both
// limits by itself once it has freed a large block, up to 32 MiB for a block
// and twice that at the top; this starts the process there, so the speed of a
// build no longer depends on what the process did before it. Call once at
// start-up, before any thread is started.
void keepFreedMemory();

} // namespace HeapPolicy
