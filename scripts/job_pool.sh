# Sourced by the scripts that run many slow jobs at once (fuzzers, memcheck):
# at most a given number in the background, each waited for oldest first and
# handed to the caller's `job_done NAME STATUS`, so one report per job comes
# out in start order.
pool_pids=()
pool_names=()

pool_wait_oldest() {
  local pid=${pool_pids[0]} name=${pool_names[0]} status=0
  pool_pids=("${pool_pids[@]:1}")
  pool_names=("${pool_names[@]:1}")
  wait "$pid" || status=$?
  job_done "$name" "$status"
}

# pool_run SIZE NAME COMMAND...: starts COMMAND, first waiting while SIZE run.
pool_run() {
  local size=$1 name=$2
  shift 2
  "$@" &
  pool_pids+=($!)
  pool_names+=("$name")
  if [ ${#pool_pids[@]} -ge "$size" ]; then pool_wait_oldest; fi
  return 0
}

pool_drain() {
  while [ ${#pool_pids[@]} -gt 0 ]; do pool_wait_oldest; done
}
