"""Helpers of the sample edition generator (tools/make_edition.py)."""
