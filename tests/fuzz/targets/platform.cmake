# Readers of the platform layer: scripts of timed input events.
lr_fuzz_target(input_script LIBS lr_platform)
