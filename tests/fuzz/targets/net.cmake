# Network readers: ANET frames from a byte stream, and the resend layer's messages.
lr_fuzz_target(net_frame LIBS A_NET)
lr_fuzz_target(net_resend LIBS A_NET)
